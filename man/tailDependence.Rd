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
    \code{"Clayton"}, \code{"Frank"}, \code{"Gumbel"} and \code{"Joe"}
    (matched ignoring case).}
  \item{theta}{a numeric vector of parameters, in the ranges of
    \code{\link{theta2tau}}: \eqn{[0, 1)} for AMH,
    \eqn{[0, \infty)}{[0, Inf)} for Clayton and Frank (\code{theta = 0}
    standing for the independence limit),
    \eqn{[1, \infty)}{[1, Inf)} for Gumbel and Joe.}
}
\details{
  The coefficients of a bivariate copula \eqn{C} are
  \deqn{\lambda_L = \lim_{u \downarrow 0} \frac{C(u, u)}{u},\qquad
    \lambda_U = \lim_{u \uparrow 1} \frac{1 - 2u + C(u, u)}{1 - u}.}{%
    lower = limit of C(u, u) / u as u -> 0,
    upper = limit of (1 - 2u + C(u, u)) / (1 - u) as u -> 1.}
  For the five families they are
  \tabular{lll}{
    \tab lower \tab upper \cr
    AMH \tab 0 \tab 0 \cr
    Clayton \tab \eqn{2^{-1/\theta}}{2^(-1/theta)} \tab 0 \cr
    Frank \tab 0 \tab 0 \cr
    Gumbel \tab 0 \tab \eqn{2 - 2^{1/\theta}}{2 - 2^(1/theta)} \cr
    Joe \tab 0 \tab \eqn{2 - 2^{1/\theta}}{2 - 2^(1/theta)}
  }
  \eqn{2 - 2^{1/\theta}}{2 - 2^(1/theta)} keeps its relative accuracy
  for \eqn{\theta}{theta} near 1.  An \code{NA} or \code{NaN} parameter
  gives \code{NA} or \code{NaN} coefficients.
}
\value{
  A data frame with one row for each element of \code{theta} and the
  columns \code{theta} (the parameters, as doubles), \code{lower} and
  \code{upper}.
}
\references{
  Nelsen, R. B. (2006). \emph{An Introduction to Copulas}, 2nd ed.
  Springer, New York.  Section 5.4.
}
\seealso{\code{\link{theta2tau}}, \code{\link{nacModel}}.}
\examples{
tailDependence("Clayton", c(0.5, 2, 10))
## upper tail dependence of Gumbel and Joe copulas with tau = 0.5
tailDependence("Gumbel", tau2theta("Gumbel", 0.5))
tailDependence("Joe", tau2theta("Joe", 0.5))
}
\keyword{multivariate}
