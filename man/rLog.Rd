\name{rLog}
\alias{rLog}
\title{Logarithmic Variates}
\description{
  Generates variates of the logarithmic law with parameter \eqn{p} by
  Kemp's method LK.
}
\usage{
rLog(n, p, Ip = 1 - p)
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
  \item{p}{the parameter, a single number in \eqn{(0, 1]}{(0, 1]}.}
  \item{Ip}{the complement \eqn{1 - p}, a single number in
    \eqn{(0, 1)}{(0, 1)}.  Give it directly when \eqn{p} is so close to 1
    that \code{1 - p} loses accuracy; \code{p} may then even be rounded to
    1, as the method for \eqn{p > 1/2} works from \code{Ip} alone.  For
    \code{p = 1} it must be given, since the default \code{1 - p} is then
    0.  Its agreement with \code{1 - p} is not checked.}
}
\details{
  The logarithmic law puts on \eqn{k = 1, 2, \dots}{k = 1, 2, ...} the
  probabilities
  \deqn{P(X = k) = \frac{-1}{\log(1 - p)}\,\frac{p^k}{k}.}{P(X = k) = -p^k / (k log(1 - p)).}
  Kemp's method LK draws a uniform \eqn{U} and returns 1 when
  \eqn{U > p}; otherwise a second uniform \eqn{V} gives
  \eqn{q = 1 - (1 - p)^V}, and the variate is
  \eqn{\lfloor 1 + \log U / \log q \rfloor}{floor(1 + log(U) / log(q))}
  when \eqn{U < q^2}, 1 when \eqn{U > q} and 2 otherwise.
}
\value{
  A double vector of \code{n} whole numbers, all at least 1.
}
\section{Reproducibility}{
  The variates are drawn from R's uniform generator (\code{\link{runif}}),
  so they follow \code{\link{set.seed}} and \code{\link{RNGkind}} exactly:
  each variate uses one or two uniforms, in the order of the elements.
}
\references{
  Kemp, A. W. (1981). Efficient generation of logarithmically distributed
  pseudo-random variables. \emph{Journal of the Royal Statistical Society,
  Series C (Applied Statistics)} \bold{30}(3), 249--253.
}
\seealso{\code{\link{rF01Frank}}, which sums logarithmic variates;
  \code{\link{rSibuya}}, the other discrete law of nested copulas;
  \code{\link{rnacopula}}, where the logarithmic law is that of the outer
  variate of a Frank copula.}
\examples{
set.seed(1)
X <- rLog(1000, p = 0.9)
## mean of the law: p / ((p - 1) log(1 - p))
c(mean(X), 0.9 / (-0.1 * log(0.1)))
## p within 1e-20 of 1: pass the complement
rLog(5, p = 1, Ip = 1e-20)
}
\keyword{distribution}
