\name{anova.nacFit}
\alias{anova.nacFit}
\title{Likelihood-Ratio Tests of Nested Archimedean Copula Fits}
\description{
  Compares fits by maximum likelihood to the same data: the table of
  their numbers of parameters, log-likelihoods and AICs, and the
  likelihood-ratio test of each fit against the one before it where one
  of the two is nested in the other.
}
\usage{
\method{anova}{nacFit}(object, ...)
}
\arguments{
  \item{object, \dots}{fits from \code{\link{fitNAC}} with
    \code{method = "ml"}, all to the same data.}
}
\details{
  A fit is nested in another where both have the same family and the
  same reflected variables and it is the other with nodes merged (a
  child merged into its parent is the child at its parent's parameter:
  every group of variables that a node of the smaller tree holds is
  held by a node of the larger one), or with parameters fixed (the same
  tree with fewer parameters).  The statistic is twice the difference of
  the log-likelihoods, compared with the chi-square law with the
  difference of the numbers of parameters as its degrees of freedom
  (\code{Chi Df}).  Where two consecutive fits are not nested (other
  families, other trees, as many parameters), the table has no test for
  them and its heading says why: compare such fits by their AIC.

  Two cautions, as for the standard errors of the fits: the test takes
  the margins as known, although the ranks estimate them; and a merged
  node sets a child's parameter to its parent's, the edge of the larger
  model's range, where the statistic's limiting law is a mixture of
  chi-square laws with fewer degrees of freedom (Self and Liang, 1987):
  the chi-square p-value is conservative there (for one merged node,
  twice that of the 50:50 mixture of 0 and the chi-square law with one
  degree of freedom).
}
\value{
  An object of class \code{"anova"} (a data frame, printed with its
  heading): one row per fit with \code{Df} (its number of parameters),
  \code{logLik}, \code{AIC}, and, where it is nested with the fit
  before it, \code{Chisq}, \code{Chi Df} and \code{Pr(>Chisq)}.
}
\references{
  Wilks, S. S. (1938). The large-sample distribution of the likelihood
  ratio for testing composite hypotheses. \emph{Annals of Mathematical
  Statistics} \bold{9}, 60--62.

  Self, S. G. and Liang, K.-Y. (1987). Asymptotic properties of maximum
  likelihood estimators and likelihood ratio tests under nonstandard
  conditions. \emph{Journal of the American Statistical Association}
  \bold{82}, 605--610.
}
\seealso{
  \code{\link{fitNAC}}, \code{\link{logLik.nacFit}}.
}
\examples{
x <- diff(log(EuStockMarkets))
one <- fitNAC(x, model = nacModel("Gumbel", 1.5, 1:4), method = "ml")
two <- fitNAC(x, "Gumbel", method = "ml")
clayton <- fitNAC(x, "Clayton", method = "ml")
anova(one, two, clayton)
}
\keyword{htest}
\keyword{multivariate}
