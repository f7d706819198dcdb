\name{rstable}
\alias{rstable}
\title{Positive Stable Variates}
\description{
  Generates variates of the positive (totally right-skewed) stable law
  with index \eqn{\alpha}{alpha}, normalised to scale 1, by Kanter's
  representation.
}
\usage{
rstable(n, alpha)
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
  \item{alpha}{the index of the law, a single number in
    \eqn{(0, 1)}{(0, 1)}.  The value 1 is refused: the normalising factor
    \eqn{\cos(\pi\alpha/2)^{-1/\alpha}}{cos(pi alpha/2)^(-1/alpha)} grows
    without bound as \eqn{\alpha \to 1}{alpha -> 1}.}
}
\details{
  With \eqn{U} uniform on \eqn{(0, 1)} and \eqn{E} standard exponential,
  independent, and \eqn{A} Zolotarev's function (\code{\link{zolotarevA}}),
  \deqn{S_0 = \left(\frac{A(\pi U; \alpha)}{E^{1-\alpha}}\right)^{1/\alpha},
    \qquad E\,e^{-t S_0} = e^{-t^\alpha}, \quad t \ge 0,}{S0 = (A(pi U; alpha) / E^(1 - alpha))^(1/alpha),
    E[exp(-t S0)] = exp(-t^alpha), t >= 0,}
  (Kanter, 1975), and the value returned is
  \eqn{S = S_0 \cos(\pi\alpha/2)^{-1/\alpha}}{S = S0 cos(pi alpha/2)^(-1/alpha)},
  with Laplace transform
  \deqn{E\,e^{-t S} = \exp\left(-\frac{t^\alpha}{\cos(\pi\alpha/2)}\right).}{E[exp(-t S)] = exp(-t^alpha / cos(pi alpha / 2)).}
  This is the stable law with index \eqn{\alpha}{alpha}, skewness 1,
  scale 1 and location 0 in the parametrisation with characteristic
  function \eqn{\exp(-|t|^\alpha (1 - i\,\mathrm{sign}(t) \tan(\pi\alpha/2)))}{exp(-|t|^alpha (1 - i sign(t) tan(pi alpha/2)))}.
  It has no finite mean.
}
\value{
  A double vector of \code{n} positive variates.
}
\section{Reproducibility}{
  The variates are drawn from R's own uniform and exponential generators
  (\code{\link{runif}}, \code{\link{rexp}}), so they follow
  \code{\link{set.seed}} and \code{\link{RNGkind}} exactly: each variate
  uses one uniform, then one exponential (one more for each exponential
  that is exactly 0), in the order of the elements.
}
\references{
  Kanter, M. (1975). Stable densities under change of scale and total
  variation inequalities. \emph{The Annals of Probability} \bold{3}(4),
  697--707.

  Zolotarev, V. M. (1966). On the representation of stable laws by
  integrals. \emph{Selected Translations in Mathematical Statistics and
  Probability} \bold{6}, 84--88.
}
\seealso{\code{\link{retstable}} for exponentially tilted stable variates;
  \code{\link{zolotarevA}}, the function in Kanter's representation;
  \code{\link{rF01Joe}}, whose stable approximation draws these variates;
  \code{\link{velmora-package}} for how arguments are checked.}
\examples{
set.seed(1)
S <- rstable(1000, alpha = 0.5)
## For alpha = 1/2, S has the law of 1 / Z^2 for Z standard normal
c(median(S), 1 / qnorm(0.75)^2)
}
\keyword{distribution}
