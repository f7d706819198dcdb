\name{nacModel}
\alias{nacModel}
\alias{print.nacModel}
\title{Nested Archimedean Copula Models}
\description{
  Builds a nested Archimedean copula of any depth and fan-out, one node at
  a time: a node has a family, a parameter \code{theta}, the variables
  attached to it directly and its child nodes. A plain (exchangeable)
  Archimedean copula is a node with variables and no children.
}
\usage{
nacModel(family, theta, vars = integer(0), children = list())

\method{print}{nacModel}(x, digits = getOption("digits") - 3L, \dots)
}
\arguments{
  \item{family}{the Archimedean family, one of \code{"AMH"},
    \code{"Clayton"}, \code{"Frank"}, \code{"Gumbel"} and \code{"Joe"},
    or of their outer powers \code{"BB1"}, \code{"BB6"},
    \code{"AMH-Gumbel"} and \code{"Frank-Gumbel"} (see
    \sQuote{Outer-power families}), matched ignoring case. Children must
    be of the same family.}
  \item{theta}{the node's parameter, a single number: in \eqn{[0, 1)} for
    AMH, \eqn{(0, 10^{300}]}{(0, 1e300]} for Clayton, \eqn{(0, 700]} for
    Frank, \eqn{[1, 10^{300}]}{[1, 1e300]} for Gumbel and Joe.  For an
    outer-power family the vector \code{c(theta, delta)}: \code{theta}
    in the range of the base family (up to \eqn{10^{100}}{1e100}) and
    \code{delta} in \eqn{[1, 10^{100}]}{[1, 1e100]}.}
  \item{vars}{the numbers of the variables attached to this node directly:
    distinct positive whole numbers (column numbers of the samples).}
  \item{children}{a list of \code{nacModel()} objects (or a single one),
    each with \code{theta} at least this node's \code{theta}.}
  \item{x}{a \code{nacModel} object.}
  \item{digits}{significant digits of the printed parameters.}
  \item{\dots}{ignored.}
}
\details{
  With \eqn{\psi}{psi} the generator of a node, its copula is
  \deqn{C(u) = \psi\Big(\sum_{j} \psi^{-1}(u_j) + \sum_k \psi^{-1}\big(C_k(u)\big)\Big),}{%
    C(u) = psi( sum_j psi^{-1}(u_j) + sum_k psi^{-1}(C_k(u)) ),}
  the first sum over the node's own variables, the second over its
  children's copulas \eqn{C_k}{C_k}. The generators are
  \tabular{ll}{
    AMH     \tab \eqn{\psi(t) = (1 - \theta)/(e^t - \theta)}{psi(t) = (1 - theta) / (e^t - theta)}, \cr
    Clayton \tab \eqn{\psi(t) = (1 + t)^{-1/\theta}}{psi(t) = (1 + t)^(-1/theta)}, \cr
    Frank   \tab \eqn{\psi(t) = -\log(1 - (1 - e^{-\theta}) e^{-t})/\theta}{psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta}, \cr
    Gumbel  \tab \eqn{\psi(t) = \exp(-t^{1/\theta})}{psi(t) = exp(-t^(1/theta))}, \cr
    Joe     \tab \eqn{\psi(t) = 1 - (1 - e^{-t})^{1/\theta}}{psi(t) = 1 - (1 - e^-t)^(1/theta)}.
  }
  The tree defines a proper copula when every child's parameter is at
  least its parent's (the sufficient nesting condition of all five
  families; for the outer-power families see below);
  \code{nacModel()} refuses a child with a smaller one.
  Kendall's tau of two variables is that of the family at the parameter of
  the deepest node whose subtree holds both (see \code{\link{theta2tau}}):
  more dependence within a child than across children.

  Each call checks the node: the family, the range of \code{theta}, the
  nesting condition, that the variables of the node and of its children
  are distinct, and that the node is not empty. The functions that use a
  model as a whole (\code{\link{rnac}}, \code{\link{pnac}} and the
  others) check the whole tree again in the same way, with the same
  messages, so that a model changed after it was made (\code{m$theta <- 10})
  or built by hand is refused before anything is drawn; they also require
  its variables to be exactly \eqn{1, \dots, d}{1, ..., d}.  So does
  \code{print()}, before it prints anything (a part of a model, a
  child, may have other variables).  Reflected variables
  (\code{\link{nacReflect}}) set by hand on a child node count as the
  model's, and are printed with them; a variable reflected twice is
  refused.

  \subsection{Outer-power families}{
    For a base family with generator \eqn{\psi_\theta}{psi_theta}, its
    outer power has the generator
    \deqn{\psi_{\theta,\delta}(t) = \psi_\theta(t^{1/\delta}),\qquad
      \delta \ge 1,}{psi_(theta, delta)(t) = psi_theta(t^(1/delta)), delta >= 1,}
    the base family's copula with a Gumbel copula composed into it
    (Joe, 1997, Sect. 5.2), so that it has an upper tail besides the
    base's tails; \eqn{\delta = 1}{delta = 1} is the base family.
    \tabular{lll}{
      \code{"BB1"} \tab Clayton base \tab
        \eqn{\psi(t) = (1 + t^{1/\delta})^{-1/\theta}}{psi(t) = (1 + t^(1/delta))^(-1/theta)}, \eqn{\theta > 0}{theta > 0} \cr
      \code{"BB6"} \tab Joe base \tab
        \eqn{\psi(t) = 1 - (1 - \exp(-t^{1/\delta}))^{1/\theta}}{psi(t) = 1 - (1 - exp(-t^(1/delta)))^(1/theta)}, \eqn{\theta \ge 1}{theta >= 1} \cr
      \code{"AMH-Gumbel"} \tab AMH base \tab
        \eqn{\psi(t) = (1 - \theta)/(\exp(t^{1/\delta}) - \theta)}{psi(t) = (1 - theta) / (exp(t^(1/delta)) - theta)}, \eqn{0 \le \theta < 1}{0 <= theta < 1} \cr
      \code{"Frank-Gumbel"} \tab Frank base \tab
        \eqn{\psi(t) = -\log(1 - (1 - e^{-\theta}) \exp(-t^{1/\delta}))/\theta}{psi(t) = -log(1 - (1 - e^-theta) exp(-t^(1/delta))) / theta}, \eqn{\theta > 0}{theta > 0}
    }
    BB1 and BB6 are Joe's (1997) families of those names, also known as
    the Clayton--Gumbel and Joe--Gumbel copulas, with the parameters in
    Joe's order, \code{c(theta, delta)}.  Joe's BB2 to BB10 are other
    constructions, and the outer powers of AMH and Frank have no name
    among them; they are named here after their two parts as BB1 and BB6
    are.  The outer power of Gumbel is Gumbel with parameter
    \eqn{\theta\delta}{theta delta}.

    The nodes of a tree share \code{theta}, and a child's \code{delta}
    is at least its parent's: then the inner generator of a parent and a
    child is \eqn{t^{\delta_p/\delta_c}}{t^(delta_p / delta_c)}, as in
    Gumbel's nested copulas, and the tree is a proper copula.  With
    different \code{theta}s the inner generator need not have a
    completely monotone derivative, and \code{nacModel()} refuses such a
    child, naming it and the condition.  Kendall's tau is
    \eqn{1 - (1 - \tau_\theta)/\delta}{1 - (1 - tau_theta) / delta},
    \eqn{\tau_\theta}{tau_theta} the base family's
    (\code{\link{theta2tau}}); the tail coefficients are in
    \code{\link{tailDependence}}.  The variate \eqn{V} of the
    construction (\code{\link{rnac}}) is
    \eqn{V_\theta^\delta S}{V_theta^delta S}, with
    \eqn{V_\theta}{V_theta} the base family's and \eqn{S} positive
    stable of index \eqn{1/\delta}{1/delta}.
  }

  The parameter ranges are those for which the generator is the Laplace
  transform of a distribution, which the sampler needs; independence is
  \code{theta = 0} for AMH, \code{theta = 1} for Gumbel and Joe, and the
  limit \code{theta} \eqn{\to 0}{-> 0} for Clayton and Frank. Frank's
  parameter is bounded by 700 (Kendall's tau 0.9943), beyond which the
  sampler's variates would leave the range of double precision; those of
  Clayton, Gumbel and Joe by \eqn{10^{300}}{1e300} (Kendall's tau 1 to
  double precision), beyond which \eqn{\theta}{theta} times the
  logarithms that the sampler and the distribution function form would
  overflow; those of the outer-power families by \eqn{10^{100}}{1e100}
  each, so that \eqn{\delta}{delta} times such logarithms of the base
  does not overflow either.
}
\value{
  An object of class \code{"nacModel"}: a list with components
  \code{family} (the family's name), \code{theta} (a double, or for an
  outer-power family the vector \code{c(theta, delta)}), \code{vars} (sorted
  integers) and \code{children} (a list of \code{"nacModel"} objects).
  \code{print()} shows the tree, one line per node with its parameter,
  Kendall's tau and variables, children indented below their parent, and
  returns \code{x} invisibly.
}
\references{
  Joe, H. (1997). \emph{Multivariate Models and Dependence Concepts}.
  Chapman & Hall, London.

  McNeil, A. J. (2008). Sampling nested Archimedean copulas.
  \emph{Journal of Statistical Computation and Simulation} \bold{78}(6),
  567--581.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.
}
\seealso{
  \code{\link{rnac}} to sample a model, \code{\link{pnac}} for its
  distribution function, \code{\link{theta2tau}} and
  \code{\link{tau2theta}} to convert parameters and Kendall's tau,
  \code{\link{tailDependence}}, \code{\link{rnacopula}} for two-level
  models by their parameters.
}
\examples{
## a three-level Clayton copula of dimension 5: variable 1 at the root,
## variable 2 in a child that has a child of its own with variables 3:4,
## and variable 5 in a second child
m <- nacModel("Clayton", tau2theta("Clayton", 0.2), 1,
              list(nacModel("Clayton", tau2theta("Clayton", 0.5), 2,
                            nacModel("Clayton", tau2theta("Clayton", 0.8), 3:4)),
                   nacModel("Clayton", tau2theta("Clayton", 0.6), 5)))
m

## a plain (exchangeable) Gumbel copula of dimension 3
nacModel("gumbel", 2, 1:3)

## a child less dependent than its parent is refused
try(nacModel("Frank", 5, 1, list(nacModel("Frank", 2, 2:3))))

## BB1, with both tails: theta shared, delta rising towards the leaves
nacModel("BB1", c(0.5, 1.2), 1, nacModel("BB1", c(0.5, 2), 2:3))
try(nacModel("BB1", c(0.5, 1.2), 1, nacModel("BB1", c(1, 2), 2:3)))
}
\keyword{multivariate}
