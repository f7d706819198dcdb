\name{rF01Joe}
\alias{rF01Joe}
\title{Inner-Distribution Variates of the Joe Family}
\description{
  For each outer-level variate \eqn{V_0}{V0}, generates one variate of the
  inner distribution \eqn{F_{01}}{F01} of a nested Joe copula: a sum of
  \eqn{V_0}{V0} Sibuya variates, or, for large \eqn{V_0}{V0}, its stable
  approximation.
}
\usage{
rF01Joe(V0, alpha, approx = 10000)
}
\arguments{
  \item{V0}{a numeric vector (possibly empty) of outer-level variates:
    finite whole numbers \eqn{\ge 0}{>= 0}, as drawn at the parent
    level.  Anything else (a fraction, a negative or infinite value,
    \code{NA}) is refused; 0 gives 0.}
  \item{alpha}{the parameter, a single number in \eqn{(0, 1]}{(0, 1]};
    for a Joe parent with parameter \eqn{\theta_0}{theta0} and child with
    \eqn{\theta_1}{theta1}, \eqn{\alpha = \theta_0/\theta_1}{alpha = theta0/theta1}.}
  \item{approx}{a single whole number in \eqn{[0, 2^{31} - 1]}{[0, 2^31 - 1]}:
    the elements of \code{V0} above it are drawn by the stable
    approximation, the others exactly.  See Details for the choice.}
}
\details{
  The inner distribution of the Joe family is the law of
  \eqn{\sum_{i=1}^{V_0} X_i}{X_1 + ... + X_V0} for independent Sibuya
  variates \eqn{X_i}{X_i} with parameter \eqn{\alpha}{alpha} (see
  \code{\link{rSibuya}}), with probability generating function
  \deqn{E\,z^{J} = \left(1 - (1 - z)^\alpha\right)^{V_0}.}{E[z^J] = (1 - (1 - z)^alpha)^V0.}
  As \eqn{V_0 \to \infty}{V0 -> infinity} this sum, divided by
  \eqn{V_0^{1/\alpha}}{V0^(1/alpha)}, tends in law to the positive stable
  variate \eqn{S_0}{S0} with Laplace transform
  \eqn{e^{-t^\alpha}}{exp(-t^alpha)} (Sibuya variates lie in its domain of
  attraction).  So \code{rF01Joe} returns
  \itemize{
    \item the exact sum of \eqn{V_0}{V0} Sibuya variates (0 for
      \eqn{V_0 = 0}{V0 = 0}) when
      \eqn{V_0 \le}{V0 <=} \code{approx}: its cost is \eqn{V_0}{V0}
      uniforms;
    \item \eqn{V_0^{1/\alpha} S_0}{V0^(1/alpha) S0}, with \eqn{S_0}{S0}
      drawn by Kanter's method as in \code{\link{rstable}}, when
      \eqn{V_0 >}{V0 >} \code{approx}: its cost does not grow with
      \eqn{V_0}{V0}, but it is only the limit law, exact only as
      \eqn{V_0}{V0} grows, and not a whole number.
  }
  \code{approx} thus trades accuracy for speed.  The distance between the
  Laplace transforms of the scaled sum and of its limit falls like
  \eqn{1/V_0}{1/V0}; the default 10000 keeps that error near
  \eqn{10^{-4}}{1e-4} while no variate costs more than 10000 uniforms.
  \code{approx = 2^31 - 1} makes every variate exact; \code{approx = 0}
  approximates every \eqn{V_0 > 0}{V0 > 0}.

  For \eqn{\alpha = 1}{alpha = 1} the law is the point mass at
  \eqn{V_0}{V0} (whole for the exact method).
}
\value{
  A double vector as long as \code{V0}, one variate per element.
}
\section{Reproducibility}{
  The variates are drawn from R's uniform and exponential generators, so
  they follow \code{\link{set.seed}} and \code{\link{RNGkind}} exactly, in
  the order of the elements of \code{V0}: an exact element uses one uniform
  per Sibuya term, an approximated one the uniform and exponential of one
  stable variate.
}
\references{
  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  Sibuya, M. (1979). Generalized hypergeometric, digamma and trigamma
  distributions. \emph{Annals of the Institute of Statistical Mathematics}
  \bold{31}(1), 373--390.

  Kanter, M. (1975). Stable densities under change of scale and total
  variation inequalities. \emph{The Annals of Probability} \bold{3}(4),
  697--707.
}
\seealso{\code{\link{rSibuya}} for the summands, \code{\link{rstable}}
  for the stable limit, \code{\link{rF01Frank}}, which draws its
  proposals from this law, \code{\link{retstable}} for the Clayton
  family's inner law, and \code{\link{rnacopula}}.}
\examples{
set.seed(1)
rF01Joe(c(1, 2, 5, 10), alpha = 0.5)
## the same seed reproduces the same variates
set.seed(1); a <- rF01Joe(1:5, 0.3)
set.seed(1); b <- rF01Joe(1:5, 0.3)
identical(a, b)
## a large V0 is approximated unless approx is raised
rF01Joe(1e6, alpha = 0.5)
}
\keyword{distribution}
