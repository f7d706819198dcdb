\name{theta2tau}
\alias{theta2tau}
\alias{tau2theta}
\title{Kendall's Tau of Archimedean Copulas and the Parameter for a Given Tau}
\description{
  \code{theta2tau} gives Kendall's tau of the one-level Archimedean copula
  of a family with parameter \code{theta}; \code{tau2theta} gives the
  parameter for which the copula has Kendall's tau \code{tau}.  Both are
  vectorised over their numeric argument.  For the outer-power families
  (two parameters, \code{c(theta, delta)}) \code{theta2tau} takes one
  parameter vector or a matrix of them, and \code{tau2theta} refuses:
  one tau does not determine two parameters.
}
\usage{
theta2tau(family, theta)
tau2theta(family, tau)
}
\arguments{
  \item{family}{the Archimedean family, one of \code{"AMH"},
    \code{"Clayton"}, \code{"Frank"}, \code{"Gumbel"} and \code{"Joe"},
    or for \code{theta2tau} also one of the outer-power families
    \code{"BB1"}, \code{"BB6"}, \code{"AMH-Gumbel"} and
    \code{"Frank-Gumbel"} (\code{\link{nacModel}}), matched ignoring
    case.}
  \item{theta}{a numeric vector of parameters, each in the range on which
    the family's generator is a Laplace transform: \eqn{[0, 1)} for AMH,
    \eqn{[0, \infty)}{[0, Inf)} for Clayton and Frank,
    \eqn{[1, \infty)}{[1, Inf)} for Gumbel and Joe.  For Clayton and Frank
    \code{theta = 0} stands for the independence copula, the limit as
    \eqn{\theta \to 0}{theta -> 0}; a model (\code{\link{nacModel}}) needs
    \eqn{\theta > 0}{theta > 0}.  For an outer-power family, a vector
    \code{c(theta, delta)} or a matrix of two columns, one parameter
    vector per row: \code{theta} in its base family's range (as above),
    \code{delta} in \eqn{[1, \infty)}{[1, Inf)}.}
  \item{tau}{a numeric vector of values of Kendall's tau, each in
    \eqn{[0, 1/3)} for AMH, in \eqn{[0, \tau(700)]}{[0, tau(700)]} =
    [0, 0.994299142318913] for Frank, whose models stop at
    \eqn{\theta = 700}{theta = 700}, and in \eqn{[0, 1)} for the other
    families; so \code{tau2theta()} gives only parameters that a
    \code{\link{nacModel}} takes.}
}
\details{
  For a generator \eqn{\psi}{psi} with inverse \eqn{\varphi}{phi},
  Kendall's tau of the copula
  \eqn{C(u, v) = \psi(\varphi(u) + \varphi(v))}{C(u, v) = psi(phi(u) + phi(v))}
  is
  \deqn{\tau = 1 + 4 \int_0^1 \frac{\varphi(t)}{\varphi'(t)}\, dt,}{tau = 1 + 4 int_0^1 phi(t) / phi'(t) dt,}
  which gives for the five one-parameter families
  \tabular{lll}{
    AMH \tab \eqn{\psi(t) = (1 - \theta)/(e^t - \theta)}{psi(t) = (1 - theta) / (e^t - theta)}
      \tab \eqn{\tau = 1 - \frac{2(\theta + (1 - \theta)^2 \log(1 - \theta))}{3\theta^2}}{tau = 1 - 2 (theta + (1 - theta)^2 log(1 - theta)) / (3 theta^2)} \cr
    Clayton \tab \eqn{\psi(t) = (1 + t)^{-1/\theta}}{psi(t) = (1 + t)^(-1/theta)}
      \tab \eqn{\tau = \theta / (\theta + 2)}{tau = theta / (theta + 2)} \cr
    Frank \tab \eqn{\psi(t) = -\log(1 - (1 - e^{-\theta}) e^{-t})/\theta}{psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta}
      \tab \eqn{\tau = 1 + 4 (D_1(\theta) - 1)/\theta}{tau = 1 + 4 (D1(theta) - 1) / theta} \cr
    Gumbel \tab \eqn{\psi(t) = \exp(-t^{1/\theta})}{psi(t) = exp(-t^(1/theta))}
      \tab \eqn{\tau = 1 - 1/\theta}{tau = 1 - 1/theta} \cr
    Joe \tab \eqn{\psi(t) = 1 - (1 - e^{-t})^{1/\theta}}{psi(t) = 1 - (1 - e^-t)^(1/theta)}
      \tab \eqn{\tau = 1 - 4 \sum_{k \ge 1} \frac{1}{k (\theta k + 2)(\theta (k - 1) + 2)}}{tau = 1 - 4 sum over k >= 1 of 1 / (k (theta k + 2) (theta (k - 1) + 2))}
  }
  with the Debye function
  \eqn{D_1(x) = \frac{1}{x}\int_0^x \frac{t}{e^t - 1}\, dt}{D1(x) = (1/x) int_0^x t / (e^t - 1) dt}.
  The Joe series equals
  \eqn{1 + \frac{2}{2 - \theta}(\psi_0(2) - \psi_0(2/\theta + 1))}{1 + 2 / (2 - theta) (digamma(2) - digamma(2/theta + 1))}
  (\eqn{\psi_0}{digamma} the digamma function), and
  \eqn{2 - \pi^2/6}{2 - pi^2/6} at \eqn{\theta = 2}{theta = 2}.
  Tau increases from 0 at the lower end of the range (the independence
  copula) to 1 (to 1/3 for AMH) as \eqn{\theta}{theta} grows.  An outer
  power \eqn{\psi_\theta(t^{1/\delta})}{psi_theta(t^(1/delta))} has
  \eqn{\varphi/\varphi'}{phi / phi'} divided by \eqn{\delta}{delta},
  so that
  \deqn{\tau_{\theta,\delta} = 1 - \frac{1 - \tau_\theta}{\delta} =
    \frac{\tau_\theta + \delta - 1}{\delta},}{tau_(theta, delta) =
    1 - (1 - tau_theta) / delta = (tau_theta + delta - 1) / delta,}
  \eqn{\tau_\theta}{tau_theta} the base family's; BB1 has
  \eqn{1 - 2/(\delta(\theta + 2))}{1 - 2 / (delta (theta + 2))}
  (Joe, 1997, Sect. 5.2).  It rises to 1 as \eqn{\delta}{delta} grows,
  for every base.

  The values keep a relative accuracy of about \eqn{10^{-14}}{1e-14} or
  better over the whole range, also where tau is near 0 (for small
  \eqn{\theta}{theta} tau is about \eqn{\theta/9}{theta/9} for Frank and
  \eqn{2\theta/9}{2 theta/9} for AMH).  \code{tau2theta} is closed for
  Clayton (\eqn{2\tau/(1 - \tau)}{2 tau / (1 - tau)}) and Gumbel
  (\eqn{1/(1 - \tau)}{1 / (1 - tau)}) and solves numerically, once for
  each distinct value, for the others.  For Gumbel and Joe the returned
  \eqn{\theta}{theta} is near 1 where tau is near 0, so that
  \eqn{\theta - 1}{theta - 1} keeps only the absolute accuracy of a
  number near 1.

  \code{NA} and \code{NaN} give \code{NA} and \code{NaN}; the names and
  dimensions of \code{theta} or \code{tau} are kept.  For an outer-power
  family a row with \code{NA} gives \code{NA} (with \code{NaN} and no
  \code{NA}, \code{NaN}), and the row names of a matrix name the taus.
}
\value{
  A double vector as long as \code{theta} (of values of tau) or
  \code{tau} (of parameters); for an outer-power family, one tau per
  parameter vector.
}
\references{
  Nelsen, R. B. (2006). \emph{An Introduction to Copulas}, 2nd ed.
  Springer, New York.

  Genest, C. (1987). Frank's family of bivariate distributions.
  \emph{Biometrika} \bold{74}(3), 549--555.

  Joe, H. (1997). \emph{Multivariate Models and Dependence Concepts}.
  Chapman & Hall, London.
}
\seealso{\code{\link{nacModel}}, \code{\link{tailDependence}}.}
\examples{
theta2tau("Gumbel", c(1, 2, 10))           # 0, 1/2, 9/10
theta2tau("Frank", 1)                      # about 0.1100185
## parameters for a tau of 0.5 in each family but AMH
sapply(c("Clayton", "Frank", "Gumbel", "Joe"), tau2theta, tau = 0.5)
## the two are inverse to each other
tau2theta("Joe", theta2tau("Joe", c(1.5, 3, 20)))
## BB1 with theta = 2 and delta from 1 to 3: 1 - 2 / (delta (theta + 2))
theta2tau("BB1", cbind(2, 1:3))
}
\keyword{multivariate}
