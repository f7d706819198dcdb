\name{zolotarevA}
\alias{zolotarevA}
\title{Zolotarev's Function}
\description{
  Evaluates Zolotarev's function, in the form used by Kanter's
  representation of positive stable variates, at every element of
  \code{x}.
}
\usage{
zolotarevA(x, alpha, I_alpha = 1 - alpha)
}
\arguments{
  \item{x}{a numeric vector of angles in radians; the meaningful range is
    \eqn{0 \le x < \pi}{0 <= x < pi}.  A logical \code{NA} counts as a
    numeric one; \code{NA} and \code{NaN} elements give \code{NA} or
    \code{NaN}.}
  \item{alpha}{the index of the stable law, a single number in
    \eqn{(0, 1]}{(0, 1]}.}
  \item{I_alpha}{the complement \eqn{1 - \alpha}{1 - alpha}, a single
    number in \eqn{[0, 1)}{[0, 1)}.  Give it directly when it is known
    more accurately than the subtraction \code{1 - alpha} computes it (for
    \code{alpha} close to 1); it must agree with \code{1 - alpha} to within
    \eqn{10^{-12}}{1e-12}, that is
    \code{abs(alpha + I_alpha - 1) <= 1e-12}.}
}
\details{
  With \eqn{\beta = 1 - \alpha}{b = 1 - alpha} (taken from \code{I_alpha})
  and \eqn{\mathrm{sinc}}{sinc} as in \code{\link{sinc}},
  \deqn{A(x; \alpha) = \frac{\left(\beta\,\mathrm{sinc}(\beta x)\right)^{\beta}
    \left(\alpha\,\mathrm{sinc}(\alpha x)\right)^{\alpha}}{\mathrm{sinc}(x)}
    = \frac{\sin(\beta x)^{\beta}\,\sin(\alpha x)^{\alpha}}{\sin x},
    \qquad 0 < x < \pi,}{A(x; alpha) = (b sinc(b x))^b (alpha sinc(alpha x))^alpha / sinc(x)
    = sin(b x)^b sin(alpha x)^alpha / sin(x),   0 < x < pi,}
  which is Zolotarev's function raised to the power \eqn{1 - \alpha}{1 - alpha}.
  Written with sinc, it is finite and smooth at \eqn{x = 0}, where it equals
  \eqn{\beta^\beta \alpha^\alpha}{b^b alpha^alpha}.  For \eqn{\alpha = 1}{alpha = 1}
  it is 1.
}
\value{
  A double vector as long as \code{x}.  Outside
  \eqn{[0, \pi)}{[0, pi)} the arithmetic gives its plain result, often
  \code{NaN}.
}
\references{
  Zolotarev, V. M. (1966). On the representation of stable laws by
  integrals. \emph{Selected Translations in Mathematical Statistics and
  Probability} \bold{6}, 84--88.

  Kanter, M. (1975). Stable densities under change of scale and total
  variation inequalities. \emph{The Annals of Probability} \bold{3}(4),
  697--707.
}
\seealso{\code{\link{sinc}}, its building block; \code{\link{rstable}},
  whose Kanter representation uses it; \code{\link{polyEval}}.}
\examples{
x <- seq(0, 3, by = 0.5)
zolotarevA(x, 0.5)
all.equal(zolotarevA(x[-1], 0.3),
          sin(0.7 * x[-1])^0.7 * sin(0.3 * x[-1])^0.3 / sin(x[-1]))
## alpha very close to 1: pass the complement directly
zolotarevA(1, 1 - 1e-15, I_alpha = 1e-15)
}
\keyword{math}
