\name{rnac}
\alias{rnac}
\title{Random Samples from Nested Archimedean Copulas}
\description{
  Draws observations from a nested Archimedean copula of any depth given
  as a \code{\link{nacModel}}.
}
\usage{
rnac(n, model, approx = 10000)
}
\arguments{
  \item{n}{number of observations, a non-negative whole number.}
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}.}
  \item{approx}{a whole number \eqn{\ge 0}{>= 0} (Joe and Frank families):
    the inner law of a Joe child given \eqn{V_p}{Vp}, a sum of
    \eqn{V_p}{Vp} Sibuya variates, is drawn exactly for
    \eqn{V_p \le}{Vp <=} \code{approx} and replaced by its limit law
    \eqn{V_p^{1/\alpha} S}{Vp^(1/alpha) S} above (see Details).}
}
\details{
  \subsection{The construction}{
    The Marshall--Olkin construction extended to trees (McNeil, 2008;
    Hofert, 2011) draws, for each observation, a positive variate
    \eqn{V} at every node: at the root from the law \eqn{F_0}{F0} whose
    Laplace--Stieltjes transform is the root's generator, and at each
    child, given its parent's \eqn{V_p}{Vp}, from the law with Laplace
    transform \eqn{\exp(-V_p\, \psi_p^{-1}(\psi_c(t)))}{exp(-Vp psi_p^{-1}(psi_c(t)))}.
    A variable \eqn{j} of a node is \eqn{U_j = \psi(E_j / V)}{U_j = psi(E_j / V)}
    with independent standard exponential variates \eqn{E_j}. With
    \eqn{\alpha = \theta_p/\theta_c}{alpha = theta_p / theta_c}:
    \tabular{lll}{
      family \tab root \tab child given \eqn{V_p}{Vp} \cr
      AMH \tab geometric on \eqn{\{1, 2, \dots\}}{{1, 2, ...}}, success
        probability \eqn{1 - \theta}{1 - theta} \tab the sum of \eqn{V_p}{Vp}
        such geometric variates with success probability
        \eqn{(1 - \theta_c)/(1 - \theta_p)}{(1 - theta_c) / (1 - theta_p)} \cr
      Clayton \tab Gamma with shape \eqn{1/\theta}{1/theta} \tab tilted stable,
        Laplace transform \eqn{\exp(-V_p((1 + t)^\alpha - 1))}{exp(-Vp ((1 + t)^alpha - 1))} \cr
      Frank \tab logarithmic with \eqn{p = 1 - e^{-\theta}}{p = 1 - e^-theta}
        \tab the Frank inner law, probability generating function
        \eqn{((1 - (1 - p_c z)^\alpha)/p_p)^{V_p}}{((1 - (1 - p_c z)^alpha) / p_p)^Vp} \cr
      Gumbel \tab positive stable, Laplace transform
        \eqn{\exp(-t^{1/\theta})}{exp(-t^(1/theta))} \tab
        \eqn{V_p^{1/\alpha} S}{Vp^(1/alpha) S}, \eqn{S} positive stable
        with Laplace transform \eqn{\exp(-t^\alpha)}{exp(-t^alpha)} \cr
      Joe \tab Sibuya with parameter \eqn{1/\theta}{1/theta} \tab the sum of
        \eqn{V_p}{Vp} Sibuya(\eqn{\alpha}{alpha}) variates
    }
    A child with the parameter of its parent has \eqn{V_c = V_p}{Vc = Vp},
    and a root at independence (AMH \eqn{\theta = 0}{theta = 0}, Gumbel or
    Joe \eqn{\theta = 1}{theta = 1}) has \eqn{V = 1}; neither draws.
  }
  \subsection{Accuracy at strong dependence}{
    At strong dependence these variates spread over thousands of orders
    of magnitude (a Gamma variate with shape 0.01 lies below
    \eqn{10^{-308}}{1e-308} about once in a thousand draws), so each
    \eqn{V} is carried as its logarithm, drawn on the logarithmic scale
    where it could leave the range of doubles, and the generators are
    evaluated in forms that keep their accuracy where
    \eqn{1 - e^{-\theta}}{1 - e^-theta} rounds to 1. No sampled value is 0,
    1 or \code{NaN}: every value lies in \eqn{(0, 1)} and every margin is
    standard uniform, up to Kendall's tau 0.98 and beyond.
  }
  \subsection{Methods}{
    Several exact methods draw the inner laws, and each element takes the
    cheapest: for Clayton, the sum of rejections for
    \eqn{V_p < 2.5}{Vp < 2.5} and double rejection from 2.5 on (as in
    \code{\link{retstable}}); for Frank, by the lower expected cost for
    the element's \eqn{V_p}{Vp}, the Joe rejection method, the
    logarithmic sum or a termwise rejection from Sibuya variates.
    For Joe children (and the Joe proposals of the Frank method) with
    \eqn{V_p >}{Vp >} \code{approx}, the sum of \eqn{V_p}{Vp} Sibuya
    variates is replaced by its limit in law
    \eqn{V_p^{1/\alpha} S}{Vp^(1/alpha) S}, which bounds the cost of a
    draw; the largest difference of the two laws' Laplace transforms falls
    like \eqn{1/V_p}{1/Vp} (see the package's benchmark notes for its size).
    Set \code{approx} larger for more exactness, smaller for speed.
  }
  \subsection{Reproducibility}{
    All variates come from R's random number generator, so a result is
    determined by the seed (\code{\link{set.seed}}) and
    \code{\link{RNGkind}}. The draws are made node by node, in preorder
    (a node, then the subtrees of its children in order); at each node
    first its \eqn{V} (\code{n} values), then \code{n} standard exponential
    variates (\code{\link{rexp}}) for each of its own variables in
    increasing order. The result is allocated before anything is drawn,
    and the sampler keeps no state.
  }
}
\value{
  A numeric matrix with \code{n} rows and \eqn{d} columns, column \eqn{j}
  holding variable \eqn{j}; each row is one observation, with standard
  uniform margins.
}
\references{
  McNeil, A. J. (2008). Sampling nested Archimedean copulas.
  \emph{Journal of Statistical Computation and Simulation} \bold{78}(6),
  567--581.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  Devroye, L. (2009). Random variate generation for exponentially and
  polynomially tilted stable distributions. \emph{ACM Transactions on
  Modeling and Computer Simulation} \bold{19}(4), 18.
}
\seealso{
  \code{\link{nacModel}} to build a model, \code{\link{pnac}} for its
  distribution function, \code{\link{theta2tau}} and
  \code{\link{tau2theta}}; \code{\link{rnacopula}} for two-level models by
  their parameters; \code{\link{retstable}}, \code{\link{rF01Joe}},
  \code{\link{rF01Frank}} for the inner laws on their own.
}
\examples{
## three levels: Kendall's tau 0.2 at the root, 0.5 and 0.8 below
th <- tau2theta("Gumbel", c(0.2, 0.5, 0.8))
m <- nacModel("Gumbel", th[1], 1,
              nacModel("Gumbel", th[2], 2, nacModel("Gumbel", th[3], 3:4)))
set.seed(1)
U <- rnac(1000, m)
round(cor(U, method = "kendall"), 2)

## strong dependence: still strictly inside (0, 1)
m2 <- nacModel("Clayton", tau2theta("Clayton", 0.3), 1,
               nacModel("Clayton", tau2theta("Clayton", 0.98), 2:3))
range(rnac(1000, m2))
}
\keyword{distribution}
\keyword{multivariate}
