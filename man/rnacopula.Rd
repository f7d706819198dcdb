\name{rnacopula}
\alias{rnacopula}
\title{Random Samples from Two-Level Nested Archimedean Copulas}
\description{
  Draws observations from a nested Archimedean copula with two levels: an
  outer (root) Archimedean copula with parameter \code{theta0} that joins
  \code{d0} variables of its own and \code{length(d)} child Archimedean
  copulas of the same family, the \eqn{k}th with parameter
  \code{theta1[k]} and dimension \code{d[k]}.
}
\usage{
rnacopula(n, family = c("Clayton", "Gumbel", "Frank", "Joe"),
          theta0, theta1, d, d0 = 0)
}
\arguments{
  \item{n}{number of observations, a non-negative whole number.}
  \item{family}{the Archimedean family, one of \code{"Clayton"},
    \code{"Gumbel"}, \code{"Frank"} and \code{"Joe"} (partial matching as
    in \code{\link{match.arg}}).}
  \item{theta0}{parameter of the root copula, a single number: \eqn{> 0}
    for Clayton and Frank, \eqn{\ge 1}{>= 1} for Gumbel and Joe.}
  \item{theta1}{parameters of the child copulas, one per child, each
    finite and \code{>= theta0}; \code{theta1[k] == theta0} is allowed.}
  \item{d}{dimensions of the child copulas, positive whole numbers, as
    many as \code{theta1}.}
  \item{d0}{number of variables attached directly to the root, a
    non-negative whole number.}
}
\details{
  \subsection{The model}{
    With generators \eqn{\psi_0}{psi0} (parameter \code{theta0}) and
    \eqn{\psi_k}{psik} (parameter \code{theta1[k]}) the copula is
    \deqn{C(u) = \psi_0\Big(\sum_{i \le d_0} \psi_0^{-1}(u_{0i}) +
      \sum_k \psi_0^{-1}\big(C_k(u_k)\big)\Big),\quad
      C_k(u_k) = \psi_k\Big(\sum_{j \le d_k} \psi_k^{-1}(u_{kj})\Big).}{%
      C(u) = psi0( sum_i psi0^{-1}(u0i) + sum_k psi0^{-1}(Ck(uk)) ),
      Ck(uk) = psik( sum_j psik^{-1}(ukj) ).}
    It is a proper copula when every \code{theta1[k] >= theta0} (the
    sufficient nesting condition of all four families). The generators
    are
    \tabular{ll}{
      Clayton \tab \eqn{\psi(t) = (1 + t)^{-1/\theta}}{psi(t) = (1 + t)^(-1/theta)}, \cr
      Gumbel  \tab \eqn{\psi(t) = \exp(-t^{1/\theta})}{psi(t) = exp(-t^(1/theta))}, \cr
      Frank   \tab \eqn{\psi(t) = -\log(1 - (1 - e^{-\theta}) e^{-t})/\theta}{psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta}, \cr
      Joe     \tab \eqn{\psi(t) = 1 - (1 - e^{-t})^{1/\theta}}{psi(t) = 1 - (1 - e^-t)^(1/theta)}.
    }
    Kendall's tau between two variables of child \eqn{k} is that of the
    family at \code{theta1[k]}; between variables of different children,
    or between a root variable and any other, it is that at
    \code{theta0}.
  }
  \subsection{The construction}{
    The Marshall--Olkin construction extended to nested copulas (McNeil,
    2008; Hofert, 2011) draws, for each observation,
    \enumerate{
      \item \eqn{V_0}{V0} from the law \eqn{F_0}{F0} whose
        Laplace--Stieltjes transform is \eqn{\psi_0}{psi0}: Gamma with
        shape \eqn{1/\theta_0}{1/theta0} and rate 1 (Clayton); positive
        stable with index \eqn{1/\theta_0}{1/theta0} and Laplace transform
        \eqn{\exp(-t^{1/\theta_0})}{exp(-t^(1/theta0))} (Gumbel);
        logarithmic with \eqn{p = 1 - e^{-\theta_0}}{p = 1 - e^-theta0}
        (Frank); Sibuya with \eqn{\alpha = 1/\theta_0}{alpha = 1/theta0}
        (Joe);
      \item for each child \eqn{k}, \eqn{V_{01}}{V01} given
        \eqn{V_0}{V0} from the law with Laplace transform
        \eqn{\exp(-V_0\,\psi_0^{-1}(\psi_k(t)))}{exp(-V0 psi0^{-1}(psik(t)))},
        with \eqn{\alpha = \theta_0/\theta_k}{alpha = theta0/theta1[k]}:
        exponentially tilted stable with tilt 1, Laplace transform
        \eqn{\exp(-V_0((1 + t)^\alpha - 1))}{exp(-V0 ((1 + t)^alpha - 1))}
        (Clayton, drawn by double rejection); \eqn{V_0^{1/\alpha} S}{V0^(1/alpha) S}
        with \eqn{S} positive stable with Laplace transform
        \eqn{\exp(-t^\alpha)}{exp(-t^alpha)} (Gumbel); the Frank inner law
        with probability generating function
        \eqn{((1 - (1 - p_k z)^\alpha)/p_0)^{V_0}}{((1 - (1 - pk z)^alpha)/p0)^V0},
        \eqn{p_j = 1 - e^{-\theta_j}}{pj = 1 - exp(-thetaj)} (Frank); the sum
        of \eqn{V_0}{V0} Sibuya(\eqn{\alpha}{alpha}) variates (Joe);
      \item independent standard exponential variates \eqn{E}, and returns
        \eqn{\psi_0(E/V_0)}{psi0(E/V0)} for a root variable and
        \eqn{\psi_k(E/V_{01})}{psik(E/V01)} for a variable of child
        \eqn{k}.
    }
    When \code{theta1[k] == theta0} the inner law is the point mass at
    \eqn{V_0}{V0}, which is used as it is.

    Two thresholds of the native samplers are fixed: \code{approx =
    10000} (Joe, and the Joe proposals of the Frank sampler): for
    \eqn{V_0 > 10000}{V0 > 10000} the sum of \eqn{V_0}{V0} Sibuya variates
    is replaced by its limit in law \eqn{V_0^{1/\alpha} S}{V0^(1/alpha) S}, which
    bounds the cost of a draw under the heavy-tailed Sibuya law of
    \eqn{V_0}{V0} (an approximation whose error vanishes as
    \eqn{V_0}{V0} grows);
    \code{rej = 1} (Frank): the Frank inner law is drawn by rejection from
    Joe proposals when \eqn{\theta_0 V_0 p_0^{V_0 - 1} > 1}{theta0 V0
    p0^(V0 - 1) > 1} and as a sum of \eqn{V_0}{V0} logarithmic variates
    otherwise.
  }
  \subsection{Reproducibility}{
    All variates come from R's random number generator, so a result is
    determined by the seed (\code{\link{set.seed}}) and
    \code{\link{RNGkind}}. The draws are made in this order: the
    \code{n} values of \eqn{V_0}{V0}; then, child by child, the \code{n}
    values of \eqn{V_{01}}{V01} (none for a child with
    \code{theta1[k] == theta0}); then \code{n * (d0 + sum(d))} standard
    exponentials (\code{\link{rexp}}) that fill the result column by
    column. The sampler itself keeps no state.
  }
}
\value{
  A numeric matrix with \code{n} rows and \code{d0 + sum(d)} columns,
  each row one observation with standard uniform margins: first the
  \code{d0} root variables, then the \code{d[1]} variables of the first
  child, then those of the second child, and so on.
}
\references{
  McNeil, A. J. (2008). Sampling nested Archimedean copulas.
  \emph{Journal of Statistical Computation and Simulation} \bold{78}(6),
  567--581.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  Hofert, M. and Maechler, M. (2011). Nested Archimedean copulas meet R:
  the nacopula package. \emph{Journal of Statistical Software}
  \bold{39}(9), 1--20.
}
\examples{
set.seed(1)
## a Clayton copula with one root variable and two children of
## dimensions 2 and 3 (Kendall's tau 1/3 at the root, 0.6 and 0.75 within)
U <- rnacopula(500, "Clayton", theta0 = 1, theta1 = c(3, 6),
               d = c(2, 3), d0 = 1)
dim(U)
round(cor(U, method = "kendall"), 2)

## the same seed gives the same sample
set.seed(1)
identical(U, rnacopula(500, "Clayton", 1, c(3, 6), c(2, 3), d0 = 1))
}
\keyword{distribution}
\keyword{multivariate}
