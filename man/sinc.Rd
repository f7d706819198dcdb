\name{sinc}
\alias{sinc}
\title{The Sinc Function}
\description{
  Computes \eqn{\sin(x)/x}{sin(x)/x} element by element, exactly \eqn{1}
  at \eqn{x = 0} and free of cancellation near \eqn{0}.
}
\usage{
sinc(x)
}
\arguments{
  \item{x}{a numeric vector (integer vectors are converted to doubles).
    A logical \code{NA} counts as a numeric one; \code{NA} and
    \code{NaN} elements give \code{NA} or \code{NaN}, as R's own
    arithmetic does (\code{is.na()} is \code{TRUE} for both).}
}
\details{
  \deqn{\mathrm{sinc}(x) = \frac{\sin x}{x}, \qquad \mathrm{sinc}(0) = 1.}{sinc(x) = sin(x) / x,  sinc(0) = 1.}
  For \eqn{|x| \ge 0.006}{|x| >= 0.006} the quotient is computed directly.
  Below that the Taylor series is used: \eqn{1 - x^2/6}{1 - x^2/6} for
  \eqn{|x| < 0.0002}{|x| < 0.0002} and
  \eqn{1 - (x^2/6)(1 - x^2/20)}{1 - (x^2/6)(1 - x^2/20)} in between.
  The function is even; it is the building block of Zolotarev's function,
  see \code{\link{zolotarevA}}.
}
\value{
  A double vector as long as \code{x}, without the attributes of \code{x}.
  Infinite elements give \code{NaN}.
}
\references{
  Zolotarev, V. M. (1966). On the representation of stable laws by
  integrals. \emph{Selected Translations in Mathematical Statistics and
  Probability} \bold{6}, 84--88.
}
\seealso{\code{\link{zolotarevA}}, built on it; \code{\link{rstable}},
  which uses that; \code{\link{polyEval}}, the other special function.}
\examples{
sinc(c(0, 1e-5, 0.001, pi / 2, pi))
all.equal(sinc(1:3), sin(1:3) / (1:3))
}
\keyword{math}
