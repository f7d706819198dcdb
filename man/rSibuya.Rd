\name{rSibuya}
\alias{rSibuya}
\title{Sibuya Variates}
\description{
  Generates variates of the Sibuya law with parameter \eqn{\alpha}{alpha}
  by inversion.
}
\usage{
rSibuya(n, alpha)
}
\arguments{
  \item{n}{the number of variates: a single whole number in
    \eqn{[0, 2^{31} - 1]}{[0, 2^31 - 1]}, or, as in \code{\link{runif}}, a
    numeric vector of length > 1, whose length is taken.  Unlike
    \code{runif}, a fraction, \code{NA}, a string and an empty vector are
    refused rather than truncated, coerced or read as 0, so are a data
    frame, a list and a character vector of any length, and the count is at most
    \eqn{2^{31} - 1}{2^31 - 1} (also for the length of a long vector),
    since the compiled code counts in a 32-bit integer.}
  \item{alpha}{the parameter, a single number in \eqn{(0, 1]}{(0, 1]}.}
}
\details{
  The Sibuya law lives on \eqn{k = 1, 2, \dots}{k = 1, 2, ...}, with
  probability generating function \eqn{1 - (1 - z)^\alpha}{1 - (1 - z)^alpha},
  \deqn{P(X = 1) = \alpha, \qquad P(X > k) = \frac{1}{k\,B(k, 1 - \alpha)}, \quad k \ge 1,}{P(X = 1) = alpha,  P(X > k) = 1 / (k B(k, 1 - alpha)),  k >= 1,}
  where \eqn{B} is the beta function.  Its tail falls like
  \eqn{k^{-\alpha}/\Gamma(1 - \alpha)}{k^(-alpha) / Gamma(1 - alpha)}, so
  for \eqn{\alpha < 1}{alpha < 1} the mean is infinite.  The sampler
  inverts the survival function with one uniform \eqn{U}: it returns 1 when
  \eqn{U \le \alpha}{U <= alpha}, else it compares \eqn{1 - U} with the
  survival function at
  \eqn{\lfloor X\rfloor}{floor(X)} for
  \eqn{X = ((1 - U)\,\Gamma(1 - \alpha))^{-1/\alpha}}{X = ((1 - U) Gamma(1 - alpha))^(-1/alpha)}
  and returns \eqn{\lfloor X\rfloor}{floor(X)} or \eqn{\lceil X\rceil}{ceiling(X)}.
  For \eqn{\alpha = 1}{alpha = 1} every variate is 1.
}
\value{
  A double vector of \code{n} whole numbers, all at least 1.  They are not
  converted to integers: they can exceed the integer range, and can even be
  \code{Inf} for \code{alpha} close to 0.
}
\section{Reproducibility}{
  The variates are drawn from R's uniform generator (\code{\link{runif}}),
  so they follow \code{\link{set.seed}} and \code{\link{RNGkind}} exactly:
  variate \eqn{i} uses the \eqn{i}-th uniform and no other.
}
\references{
  Sibuya, M. (1979). Generalized hypergeometric, digamma and trigamma
  distributions. \emph{Annals of the Institute of Statistical Mathematics}
  \bold{31}(1), 373--390.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.
}
\seealso{\code{\link{rF01Joe}}, which sums Sibuya variates;
  \code{\link{rLog}}, the other discrete law of nested copulas;
  \code{\link{rnacopula}}, where the Sibuya law is that of the outer
  variate of a Joe copula.}
\examples{
set.seed(1)
X <- rSibuya(1000, alpha = 0.4)
c(mean(X == 1), 0.4)              # P(X = 1) = alpha
c(mean(X > 3), 1 / (3 * beta(3, 0.6)))
}
\keyword{distribution}
