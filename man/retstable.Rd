\name{retstable}
\alias{retstable}
\title{Exponentially Tilted Positive Stable Variates}
\description{
  Generates one variate of the exponentially tilted positive stable law
  for each element of \code{V0}, with common index \eqn{\alpha}{alpha}
  and tilt \eqn{h}, by the sum of rejections (\code{"SR"}), by Devroye's
  double rejection method (\code{"DR"}), or, by default, by whichever of
  the two is faster for the element.
}
\usage{
retstable(V0, alpha, h = 1, method = c("auto", "DR", "SR"))
}
\arguments{
  \item{V0}{a numeric vector (possibly empty) of finite values
    \eqn{\ge 0}{>= 0}, one per variate: the factor of the exponent of the
    Laplace transform.  \code{NA} is refused, and every
    \code{V0 * h^alpha} must be finite.}
  \item{alpha}{the index of the law, a single number in
    \eqn{(0, 1]}{(0, 1]} whose reciprocal is finite (so not below about
    \code{5.6e-309}).}
  \item{h}{the tilt, a single finite number \eqn{\ge 0}{>= 0}.}
  \item{method}{\code{"auto"} (the default), \code{"DR"} or \code{"SR"}:
    a single string, matched ignoring case but in full, as family names
    are (\code{"sr"} works, \code{"S"} does not).}
}
\details{
  The variate for \eqn{V_0}{V0} = \code{V0[i]} has the Laplace transform
  \deqn{E\,e^{-tX} = \exp\left(-V_0\left((h + t)^\alpha - h^\alpha\right)\right),
    \qquad t \ge 0:}{E[exp(-t X)] = exp(-V0 ((h + t)^alpha - h^alpha)), t >= 0:}
  the positive stable law with Laplace transform
  \eqn{\exp(-V_0 t^\alpha)}{exp(-V0 t^alpha)}, its density multiplied by
  \eqn{e^{-hx}}{exp(-h x)} and renormalised.  Its mean is
  \eqn{V_0\alpha h^{\alpha-1}}{V0 alpha h^(alpha - 1)} for \eqn{h > 0}.
  For \eqn{V_0 = 0}{V0 = 0} the law is the point mass at 0, for
  \eqn{h = 0} the untilted stable law
  \eqn{V_0^{1/\alpha} S}{V0^(1/alpha) S} (\eqn{S} as in
  \code{\link{rstable}} before its normalisation), and for
  \eqn{\alpha = 1}{alpha = 1} the point mass at \eqn{V_0}{V0}: then
  \code{V0} is returned as it is and nothing is drawn.

  \describe{
    \item{\code{"SR"}, the sum of rejections:}{the variate is the sum of
      \eqn{m = \max(1, \mathrm{round}(V_0 h^\alpha))}{m = max(1, round(V0 h^alpha))}
      independent summands, each a stable variate with Laplace transform
      \eqn{\exp(-(V_0/m) t^\alpha)}{exp(-(V0/m) t^alpha)} accepted with
      probability \eqn{e^{-hx}}{exp(-h x)} at its value \eqn{x}
      (Hofert, 2011).  Each summand takes fewer than
      \eqn{e^{1.5}}{exp(1.5)} candidates on average, so the time per
      variate grows in proportion to \eqn{V_0 h^\alpha}{V0 h^alpha}.}
    \item{\code{"DR"}, double rejection:}{Devroye's (2009) method, which
      draws an angle and a candidate and accepts them by two rejection
      tests; its expected number of trials is bounded uniformly in
      \eqn{V_0 h^\alpha}{V0 h^alpha}.}
    \item{\code{"auto"}:}{\code{"SR"} for the elements with
      \eqn{V_0 h^\alpha < 2.5}{V0 h^alpha < 2.5}, \code{"DR"} for the
      others.}
  }

  Both methods draw from the same law; they differ in cost.  The cost of
  either depends on \eqn{V_0}{V0} and \eqn{h} only through
  \eqn{V_0 h^\alpha}{V0 h^alpha}.  Measured per variate, \code{"SR"} is
  faster below and \code{"DR"} above a crossover of
  \eqn{V_0 h^\alpha}{V0 h^alpha} between about 1.3 (\eqn{\alpha}{alpha}
  close to 1) and 3.1 (\eqn{\alpha = 0.5}{alpha = 0.5}); 2.5 lies in
  the middle of that range and is where \code{"SR"} moves from two
  summands to three.  Below it, \code{"SR"} costs one to two positive
  stable variates and their acceptance tests; far above it, \code{"SR"}
  becomes arbitrarily slow (about 3 ms per variate at
  \eqn{V_0 h^\alpha = 10^4}{V0 h^alpha = 1e4}) while \code{"DR"} stays
  near 0.5 microseconds.  \code{"SR"} counts its summands in a 32-bit integer, so
  \code{method = "SR"} refuses a \code{V0} with
  \eqn{V_0 h^\alpha \ge 2^{31} - 1/2}{V0 h^alpha >= 2^31 - 1/2}; use
  \code{"DR"} or \code{"auto"} there.
}
\section{Draw order of \code{"auto"}}{
  \code{"auto"} draws in at most two passes.  First all elements with
  \eqn{V_0 h^\alpha < 2.5}{V0 h^alpha < 2.5} are drawn by \code{"SR"},
  in index order; then all the other elements by \code{"DR"}, in index
  order; the results are put back in their places.  When every element
  falls on one side (and for an empty \code{V0}, which counts as
  \code{"SR"}), there is one pass, and the result is identical to that of
  the explicit method.  Here
  \eqn{V_0 h^\alpha}{V0 h^alpha} is computed in R as
  \code{h^alpha * V0}.
}
\value{
  A double vector as long as \code{V0}, without attributes: non-negative
  variates, element \code{i} drawn for \code{V0[i]}.
}
\section{Reproducibility}{
  The variates are drawn from R's own uniform, normal and exponential
  generators (those of \code{\link{runif}}, \code{\link{rnorm}} and
  \code{\link{rexp}}), so they follow \code{\link{set.seed}} and
  \code{\link{RNGkind}} exactly: with the same seed, generator kinds and
  arguments, \code{retstable()} returns the same values and leaves the
  generator in the same state.  The arguments are checked before
  anything is drawn, so a refused call leaves the generator untouched.
  \code{"auto"} gives exactly the composition of the two passes described
  above, each the same as a call with that method on its elements.
}
\references{
  Devroye, L. (2009). Random variate generation for exponentially and
  polynomially tilted stable distributions. \emph{ACM Transactions on
  Modeling and Computer Simulation} \bold{19}(4), 18.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.
}
\seealso{\code{\link{rstable}} for positive stable variates (the
  untilted law); \code{\link{rF01Joe}} and \code{\link{rF01Frank}}, the
  inner laws of the Joe and Frank families, as this is the Clayton
  family's; \code{\link{rnacopula}}, which draws it for nested Clayton
  copulas.}
\examples{
set.seed(1)
X <- retstable(rep(2, 2000), alpha = 0.5, h = 1)
## the mean is V0 * alpha * h^(alpha - 1) = 1
c(mean(X), 2 * 0.5 * 1^(0.5 - 1))

## "auto" takes SR for the small V0 and DR for the large ones
V0 <- c(0.5, 1000, 2, 1e5)
set.seed(2); a <- retstable(V0, alpha = 0.3, h = 2)
set.seed(2)
sr <- 2^0.3 * V0 < 2.5
b <- numeric(4)
b[sr] <- retstable(V0[sr], alpha = 0.3, h = 2, method = "SR")
b[!sr] <- retstable(V0[!sr], alpha = 0.3, h = 2, method = "DR")
identical(a, b)

## alpha = 1: the point mass at V0
retstable(c(0, 1.5, 7), alpha = 1)
}
\keyword{distribution}
