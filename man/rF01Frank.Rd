\name{rF01Frank}
\alias{rF01Frank}
\title{Inner-Distribution Variates of the Frank Family}
\description{
  For each outer-level variate \eqn{V_0}{V0}, generates one variate of the
  inner distribution \eqn{F_{01}}{F01} of a nested Frank copula with parent
  parameter \eqn{\theta_0}{theta0} and child parameter
  \eqn{\theta_1}{theta1}.
}
\usage{
rF01Frank(V0, theta0, theta1, rej = 1, approx = 10000)
}
\arguments{
  \item{V0}{a numeric vector (possibly empty) of outer-level variates:
    finite whole numbers \eqn{\ge 0}{>= 0}, as drawn at the parent
    level.  Anything else (a fraction, a negative or infinite value,
    \code{NA}) is refused; 0 gives 0.}
    Where the logarithmic sum is used (see Details), \code{V0} must be at
    most \eqn{2^{31} - 1}{2^31 - 1}, the number of terms it can add.
  \item{theta0}{the parent's parameter, a single finite number
    \eqn{> 0}{> 0}.}
  \item{theta1}{the child's parameter, a single finite number
    \eqn{\ge \theta_0}{>= theta0}.}
  \item{rej}{a single number (\code{-Inf} and \code{Inf} allowed): the
    threshold that chooses the method for each element; see Details.}
  \item{approx}{a single whole number in \eqn{[0, 2^{31} - 1]}{[0, 2^31 - 1]},
    handed to the Joe sampler: see \code{\link{rF01Joe}}.}
}
\details{
  With \eqn{p_i = 1 - e^{-\theta_i}}{p_i = 1 - exp(-theta_i)} and
  \eqn{\alpha = \theta_0/\theta_1}{alpha = theta0/theta1}, the inner
  distribution has the probability generating function
  \deqn{E\,z^{J} = \left(\frac{1 - (1 - p_1 z)^\alpha}{p_0}\right)^{V_0},}{E[z^J] = ((1 - (1 - p1 z)^alpha) / p0)^V0,}
  a law on the whole numbers.  Two exact methods draw it:
  \itemize{
    \item Joe rejection: draw \eqn{J} from the Joe family's inner
      distribution with parameter \eqn{\alpha}{alpha}
      (\code{\link{rF01Joe}}) and accept it with probability
      \eqn{p_1^J}{p1^J}; the acceptance rate is \eqn{p_0^{V_0}}{p0^V0}.
    \item Logarithmic sum: add \eqn{V_0}{V0} variates, each a logarithmic
      variate \eqn{X} with parameter \eqn{p_1}{p1} (\code{\link{rLog}})
      accepted with probability proportional to
      \eqn{1 / ((X - \alpha) B(X, 1 - \alpha))}{1 / ((X - alpha) B(X, 1 - alpha))};
      its cost grows linearly in \eqn{V_0}{V0}.
  }
  The Joe rejection is used for an element when
  \eqn{\theta_0 V_0 p_0^{V_0 - 1} >}{theta0 V0 p0^(V0 - 1) >} \code{rej},
  the logarithmic sum otherwise.  The left-hand side grows with the
  number \eqn{V_0}{V0} of logarithmic terms and with the acceptance rate
  \eqn{p_0^{V_0}}{p0^V0} of the Joe rejection, so it measures roughly how
  much more the logarithmic sum costs than the Joe rejection.  Both
  methods are exact: \code{rej} changes only the speed, never the law,
  and the default 1 is about the break-even point.
  \code{rej = Inf} always takes the logarithmic sum, \code{rej = -Inf}
  always the Joe rejection.  The Joe rejection inherits the stable
  approximation of \code{\link{rF01Joe}} for \eqn{V_0 >}{V0 >}
  \code{approx} and then returns numbers that need not be whole.

  The logarithmic sum needs \eqn{0 < e^{-\theta_1} < 1}{0 < exp(-theta1) < 1}
  in double precision, so \code{rF01Frank} refuses \eqn{\theta_1}{theta1}
  above about 745 or below about \code{5.6e-17} unless \code{rej = -Inf}; the sum also takes at most
  \eqn{2^{31} - 1}{2^31 - 1} terms, so an element with a larger \code{V0}
  that would go to it is refused before anything is drawn.

  The Joe rejection accepts a proposal with probability
  \eqn{p_0^{V_0}}{p0^V0}, so it takes \eqn{1/p_0^{V_0}}{1 / p0^V0} trials
  on average: about \eqn{10^{1021.5}}{10^1021.5} for \eqn{V_0 = 1000}{V0 = 1000}
  and \eqn{\theta_0 = 0.1}{theta0 = 0.1}.  An element that would go to it
  with more than \eqn{10^8}{1e8} trials on average (seconds for one
  element, hours for a thousand) is refused before anything is drawn,
  with the smallest \code{rej} that sends it to the logarithmic sum;
  \code{rej = Inf} takes the logarithmic sum for every element.
}
\value{
  A double vector as long as \code{V0}, one variate per element; elements
  with \eqn{V_0 = 0}{V0 = 0} give 0.
}
\section{Reproducibility}{
  The variates are drawn from R's uniform and exponential generators, so
  they follow \code{\link{set.seed}} and \code{\link{RNGkind}} exactly, in
  the order of the elements of \code{V0}; each attempt draws its uniform
  before its Joe or logarithmic variate.
}
\references{
  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  Kemp, A. W. (1981). Efficient generation of logarithmically distributed
  pseudo-random variables. \emph{Journal of the Royal Statistical Society,
  Series C (Applied Statistics)} \bold{30}(3), 249--253.

  Sibuya, M. (1979). Generalized hypergeometric, digamma and trigamma
  distributions. \emph{Annals of the Institute of Statistical Mathematics}
  \bold{31}(1), 373--390.
}
\seealso{\code{\link{rF01Joe}} for the Joe proposals, \code{\link{rLog}}
  for the logarithmic terms, \code{\link{retstable}} for the Clayton
  family's inner law, and \code{\link{rnacopula}}.}
\examples{
set.seed(1)
rF01Frank(c(1, 2, 5, 10), theta0 = 2, theta1 = 4)
## both methods give the same law: compare the means
set.seed(2)
c(mean(rF01Frank(rep(3, 2000), 2, 4, rej = Inf)),
  mean(rF01Frank(rep(3, 2000), 2, 4, rej = -Inf)))
}
\keyword{distribution}
