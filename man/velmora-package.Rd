\name{velmora-package}
\alias{velmora-package}
\alias{velmora}
\docType{package}
\title{Sampling, Evaluating and Fitting Nested Archimedean Copulas}
\description{
  Nested Archimedean copulas, and the fast random-variate generators and
  special functions on which sampling them rests.  Every variate is drawn
  from R's own uniform, normal and exponential generators, so results
  follow \code{\link{set.seed}} and \code{\link{RNGkind}} exactly, draw
  for draw.
}
\details{
  Nested Archimedean copulas of any depth in five families (AMH, Clayton,
  Frank, Gumbel, Joe) and their outer powers of two parameters, with
  both tails (BB1, BB6, AMH-Gumbel, Frank-Gumbel):
  \itemize{
    \item \code{\link{nacModel}}: a model, a tree of nodes each with a
      family, a parameter, its own variables and its child nodes;
      \code{\link{nacReflect}} reflects variables, for negative
      dependence.
    \item \code{\link{rnac}}: samples of a model, sound at every strength
      of dependence, in blocks on parallel workers for large samples;
      \code{\link{rnacopula}} for two-level models by their parameters.
    \item \code{\link{pnac}}, \code{\link{dnac}}: the copula's
      distribution function (or its survival function) and its density,
      or their logarithms; \code{\link{rosenblatt}}: the Rosenblatt
      transform and its inverse, which \code{rnac(given = )} uses to draw
      some variables given the others.
    \item \code{\link{theta2tau}}, \code{\link{tau2theta}}: Kendall's tau
      of the families and its inverse; \code{\link{tailDependence}}.
    \item \code{\link{pobs}}, \code{\link{corKendall}},
      \code{\link{fitNAC}}, \code{\link{gofNAC}}: pseudo-observations,
      Kendall's tau matrices, fitting the tree and its parameters to data
      (on Kendall's tau or by maximum likelihood), and goodness-of-fit
      tests (Cramér--von Mises, or by the Rosenblatt transform); a fit answers \code{coef()}, \code{vcov()}, \code{logLik()},
      \code{confint()}, \code{simulate()} and \code{plot()}
      (\code{\link{nacFit-methods}}).
    \item \code{\link{tauMatrix}}, \code{\link{tailMatrix}}: the
      matrices of Kendall's tau and of tail dependence that a model
      implies; \code{\link{plot.nacModel}}: the tree as a dendrogram.
  }
  Generators:
  \itemize{
    \item \code{\link{rstable}}: positive stable variates (Kanter's
      representation).
    \item \code{\link{retstable}}: exponentially tilted positive stable
      variates, by the sum of rejections or by Devroye's double rejection.
    \item \code{\link{rLog}}: logarithmic variates (Kemp's method LK).
    \item \code{\link{rSibuya}}: Sibuya variates.
    \item \code{\link{rF01Joe}}, \code{\link{rF01Frank}}: the
      inner-distribution variates of nested Joe and Frank copulas.
  }
  Special functions: \code{\link{sinc}}, \code{\link{zolotarevA}}
  (Zolotarev's function) and \code{\link{polyEval}} (polynomial
  evaluation).

  The vignettes, \code{vignette("velmora")} and
  \code{vignette("fitting", package = "velmora")}, build, sample and fit
  nested copulas and compare every generator with its exact law;
  \code{citation("velmora")} lists the papers the methods come from.
}
\section{Argument checks}{
  Every function checks its arguments in R, before anything is drawn, and
  a refusal reads
  \preformatted{Error in rSibuya(3, 2) : 'alpha' must be a single number in (0, 1]}
  naming the argument at fault once, in the call you made.  An argument
  left out that has no default gives R's usual message in the same form,
  e.g. \code{Error in rstable(5) : argument "alpha" is missing, with no
  default}.  The arithmetic and the drawing happen in compiled code, which
  keeps no state of its own between calls.

  The same argument follows the same rules everywhere: a count \code{n}
  is read as by \code{\link{runif}} (a numeric vector of length > 1
  stands for its length; a data frame, a list or strings are refused); \code{V0} is a vector of finite whole numbers \eqn{\ge 0}{>= 0}
  for the Joe and Frank inner laws and of finite values
  \eqn{\ge 0}{>= 0} for the tilted stable law; a choice among names is a
  single string matched ignoring case but in full.
}
\references{
  Devroye, L. (2009). Random variate generation for exponentially and
  polynomially tilted stable distributions. \emph{ACM Transactions on
  Modeling and Computer Simulation} \bold{19}(4), article 18.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  Hofert, M. and Maechler, M. (2011). Nested Archimedean copulas meet R:
  the nacopula package. \emph{Journal of Statistical Software}
  \bold{39}(9), 1--20.

  Kanter, M. (1975). Stable densities under change of scale and total
  variation inequalities. \emph{The Annals of Probability} \bold{3}(4),
  697--707.

  Kemp, A. W. (1981). Efficient generation of logarithmically distributed
  pseudo-random variables. \emph{Journal of the Royal Statistical Society,
  Series C (Applied Statistics)} \bold{30}(3), 249--253.

  Marshall, A. W. and Olkin, I. (1988). Families of multivariate
  distributions. \emph{Journal of the American Statistical Association}
  \bold{83}(403), 834--841.

  McNeil, A. J. (2008). Sampling nested Archimedean copulas.
  \emph{Journal of Statistical Computation and Simulation} \bold{78}(6),
  567--581.

  Sibuya, M. (1979). Generalized hypergeometric, digamma and trigamma
  distributions. \emph{Annals of the Institute of Statistical Mathematics}
  \bold{31}(1), 373--390.

  Zolotarev, V. M. (1966). On the representation of stable laws by
  integrals. \emph{Selected Translations in Mathematical Statistics and
  Probability} \bold{6}, 84--88.
}
\keyword{package}
\examples{
set.seed(1)
rstable(3, alpha = 0.5)
rSibuya(5, alpha = 0.4)
rF01Joe(c(1, 10, 100), alpha = 0.5)
}
