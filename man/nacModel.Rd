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
    matched ignoring case. Children must be of the same family.}
  \item{theta}{the node's parameter, a single number: in \eqn{[0, 1)} for
    AMH, \eqn{(0, 10^{300}]}{(0, 1e300]} for Clayton, \eqn{(0, 700]} for
    Frank, \eqn{[1, 10^{300}]}{[1, 1e300]} for Gumbel and Joe.}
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
  families); \code{nacModel()} refuses a child with a smaller one.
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

  The parameter ranges are those for which the generator is the Laplace
  transform of a distribution, which the sampler needs; independence is
  \code{theta = 0} for AMH, \code{theta = 1} for Gumbel and Joe, and the
  limit \code{theta} \eqn{\to 0}{-> 0} for Clayton and Frank. Frank's
  parameter is bounded by 700 (Kendall's tau 0.9943), beyond which the
  sampler's variates would leave the range of double precision; those of
  Clayton, Gumbel and Joe by \eqn{10^{300}}{1e300} (Kendall's tau 1 to
  double precision), beyond which \eqn{\theta}{theta} times the
  logarithms that the sampler and the distribution function form would
  overflow.
}
\value{
  An object of class \code{"nacModel"}: a list with components
  \code{family} (the family's name), \code{theta}, \code{vars} (sorted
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
}
\keyword{multivariate}
