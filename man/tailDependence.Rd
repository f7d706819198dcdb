\name{tailDependence}
\alias{tailDependence}
\title{Tail-Dependence Coefficients of Archimedean Copulas}
\description{
  Gives the lower and upper tail-dependence coefficients of the one-level
  Archimedean copula of a family, for each parameter in \code{theta}.
}
\usage{
tailDependence(family, theta)
}
\arguments{
  \item{family}{the Archimedean family, one of \code{"AMH"},
    \code{"Clayton"}, \code{"Frank"}, \code{"Gumbel"} and \code{"Joe"},
    or of the outer-power families \code{"BB1"}, \code{"BB6"},
    \code{"AMH-Gumbel"} and \code{"Frank-Gumbel"} (\code{\link{nacModel}}),
    matched ignoring case.}
  \item{theta}{a numeric vector of parameters, in the ranges of
    \code{\link{theta2tau}}: \eqn{[0, 1)} for AMH,
    \eqn{[0, \infty)}{[0, Inf)} for Clayton and Frank (\code{theta = 0}
    standing for the independence limit),
    \eqn{[1, \infty)}{[1, Inf)} for Gumbel and Joe; for an outer-power
    family a vector \code{c(theta, delta)} or a matrix of two columns,
    one parameter vector per row.}
}
\details{
  The coefficients of a bivariate copula \eqn{C} are
  \deqn{\lambda_L = \lim_{u \downarrow 0} \frac{C(u, u)}{u},\qquad
    \lambda_U = \lim_{u \uparrow 1} \frac{1 - 2u + C(u, u)}{1 - u}.}{%
    lower = limit of C(u, u) / u as u -> 0,
    upper = limit of (1 - 2u + C(u, u)) / (1 - u) as u -> 1.}
  For the five one-parameter families they are
  \tabular{lll}{
    \tab lower \tab upper \cr
    AMH \tab 0 \tab 0 \cr
    Clayton \tab \eqn{2^{-1/\theta}}{2^(-1/theta)} \tab 0 \cr
    Frank \tab 0 \tab 0 \cr
    Gumbel \tab 0 \tab \eqn{2 - 2^{1/\theta}}{2 - 2^(1/theta)} \cr
    Joe \tab 0 \tab \eqn{2 - 2^{1/\theta}}{2 - 2^(1/theta)}
  }
  The outer power \eqn{\psi_\theta(t^{1/\delta})}{psi_theta(t^(1/delta))}
  of a base family divides the indices of regular variation that give
  the base's coefficients by \eqn{\delta}{delta}, so that its lower
  coefficient is \eqn{\lambda_L^{1/\delta}}{lower^(1/delta)} and its
  upper one \eqn{2 - (2 - \lambda_U)^{1/\delta}}{2 - (2 - upper)^(1/delta)},
  \eqn{\lambda_L, \lambda_U}{lower, upper} the base's:
  \tabular{lll}{
    \tab lower \tab upper \cr
    BB1 \tab \eqn{2^{-1/(\theta\delta)}}{2^(-1/(theta delta))} \tab \eqn{2 - 2^{1/\delta}}{2 - 2^(1/delta)} \cr
    BB6 \tab 0 \tab \eqn{2 - 2^{1/(\theta\delta)}}{2 - 2^(1/(theta delta))} \cr
    AMH-Gumbel, Frank-Gumbel \tab 0 \tab \eqn{2 - 2^{1/\delta}}{2 - 2^(1/delta)}
  }
  (Joe, 1997, Sect. 5.2, for BB1 and BB6).
  \eqn{2 - 2^{1/\theta}}{2 - 2^(1/theta)} keeps its relative accuracy
  for \eqn{\theta}{theta} near 1, and so do the outer powers' for
  \eqn{\delta}{delta} near 1.  An \code{NA} or \code{NaN} parameter
  gives \code{NA} or \code{NaN} coefficients.
}
\value{
  A data frame with one row for each element of \code{theta} and the
  columns \code{theta} (the parameters, as doubles), \code{lower} and
  \code{upper}; for an outer-power family one row per parameter vector,
  with the columns \code{theta}, \code{delta}, \code{lower} and
  \code{upper}.
}
\references{
  Nelsen, R. B. (2006). \emph{An Introduction to Copulas}, 2nd ed.
  Springer, New York.  Section 5.4.

  Joe, H. (1997). \emph{Multivariate Models and Dependence Concepts}.
  Chapman & Hall, London.
}
\seealso{\code{\link{theta2tau}}, \code{\link{nacModel}}.}
\examples{
tailDependence("Clayton", c(0.5, 2, 10))
## upper tail dependence of Gumbel and Joe copulas with tau = 0.5
tailDependence("Gumbel", tau2theta("Gumbel", 0.5))
tailDependence("Joe", tau2theta("Joe", 0.5))
## BB1 has both tails
tailDependence("BB1", rbind(c(0.5, 1.5), c(2, 1.2)))
}
\keyword{multivariate}
