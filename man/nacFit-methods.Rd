\name{nacFit-methods}
\alias{nacFit-methods}
\alias{coef.nacFit}
\alias{vcov.nacFit}
\alias{logLik.nacFit}
\alias{nobs.nacFit}
\alias{confint.nacFit}
\alias{simulate.nacFit}
\title{What a Fitted Nested Archimedean Copula Answers}
\description{
  The parameters of a fit of \code{\link{fitNAC}}, their covariance
  matrix and confidence intervals, its log-likelihood (for
  \code{\link{AIC}} and \code{\link{BIC}}), its number of observations
  and samples like the data, for fits on Kendall's tau and by maximum
  likelihood alike.
}
\usage{
\method{coef}{nacFit}(object, ...)

\method{vcov}{nacFit}(object, ...)

\method{logLik}{nacFit}(object, ...)

\method{nobs}{nacFit}(object, ...)

\method{confint}{nacFit}(object, parm, level = 0.95, ...)

\method{simulate}{nacFit}(object, nsim = 1, seed = NULL, ...)
}
\arguments{
  \item{object}{a fit, the result of \code{\link{fitNAC}}.}
  \item{parm}{the parameters whose intervals are wanted, by name
    (\code{"theta[2]"}) or number; all of them when left out.}
  \item{level}{the confidence level, a number in (0, 1).}
  \item{nsim}{the number of samples, a whole number \eqn{\ge 1}{>= 1}.}
  \item{seed}{\code{NULL}, to draw from the current random number stream,
    or a whole number, given to \code{\link{set.seed}} before the samples
    are drawn; the stream is put back as it was afterwards.}
  \item{\dots}{not used.}
}
\details{
  The parameters are those of the nodes in the order in which
  \code{print()} and \code{summary()} show them (a node, then its
  children's subtrees), named \code{"theta[1]"} (the root),
  \code{"theta[2]"}, and so on.  For an outer-power family
  (\code{"BB1"} and the others of \code{\link{nacModel}}) they are the
  \code{theta} that every node shares, named \code{"theta"}, then the
  nodes' \code{delta}s in the same order, \code{"delta[1]"},
  \code{"delta[2]"}, and so on.

  \code{vcov()} is, for a fit by maximum likelihood, the covariance of
  the pseudo-likelihood estimator on ranks (the sandwich of Genest,
  Ghoudi and Rivest, which accounts for the margins being estimated), or
  with \code{margins = "known"} the inverse of the observed information
  (see \code{\link{fitNAC}}, whose \code{print()} says which); for a
  fit on Kendall's tau, the jackknife
  covariance of the nodes' average taus carried to the parameters by the
  delta method.  It has \code{NA} for nodes at the boundary of the
  parameter space (maximum likelihood) or whose tau was clamped (on tau).

  \code{logLik()} is the log-likelihood of the pseudo-observations at the
  estimate, for a fit on Kendall's tau too, with one degree of freedom
  per parameter (per node, and one more for the shared \code{theta} of
  an outer-power family), so that \code{AIC()} and \code{BIC()} compare fits of either
  method, of several families and trees, on the same data.

  \code{confint()} gives Wald intervals, the estimate plus and minus the
  normal quantile times the standard error, clipped to the range of the
  parameter (Gumbel's interval does not reach below 1, nor a
  \code{delta}'s, say).  The
  intervals are marginal: the nesting condition, which ties a child's
  parameter to its parent's, is not imposed on them.

  \code{simulate()} draws with \code{\link{rnac}} from the fitted model,
  each sample with as many rows as the data, as
  \code{\link{simulate}} does for other fits: \code{seed} is handled as
  there.

  A fit changed after \code{fitNAC()} made it (\code{fit$model$theta <- 0},
  \code{fit$control$method <- "zzz"}) is checked as a whole by every
  method and by every function that takes a fit (\code{print()},
  \code{summary()}, \code{plot()}, \code{\link{tauMatrix}},
  \code{\link{rnac}}, \code{\link{gofNAC}}, \dots) before it answers:
  its model as \code{\link{nacModel}} checks a model, with its messages,
  and its other parts for agreeing with the model (a model whose
  parameters were changed is no longer the fitted one, whose standard
  errors and log-likelihood the fit holds), so that all of them refuse
  it alike.
}
\value{
  \code{coef()}: the named vector of the parameters.  \code{vcov()}: their
  covariance matrix.  \code{logLik()}: an object of class
  \code{"logLik"} with attributes \code{df} (the number of parameters) and
  \code{nobs}.  \code{nobs()}: the number of observations.
  \code{confint()}: a matrix with one row per parameter and columns for
  the lower and upper limits, labelled with their levels as
  \code{\link{confint}} labels them (\code{NA} where there is no standard
  error).  \code{simulate()}: a list of \code{nsim} matrices,
  \code{sim_1}, \code{sim_2}, \dots, each of \code{nobs(object)} rows and
  one column per variable, named as the data were, with attribute
  \code{"seed"}: the state of the stream before the samples
  (\code{.Random.seed}) when \code{seed} is \code{NULL}, and \code{seed}
  with attribute \code{"kind"} (\code{RNGkind()}) otherwise.
}
\seealso{
  \code{\link{fitNAC}}; \code{\link{plot.nacFit}} for the fitted tree,
  \code{\link{tauMatrix}} for the matrices it implies;
  \code{\link{rnac}}, \code{\link{pnac}} and \code{\link{dnac}}, which
  take a fit for its model.
}
\examples{
m <- nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3))
set.seed(1)
U <- rnac(500, m)
ml <- fitNAC(U, "Clayton", method = "ml")
coef(ml)
sqrt(diag(vcov(ml)))
confint(ml)
logLik(ml)
tau <- fitNAC(U, "Clayton")
AIC(tau, ml)
nobs(ml)
sims <- simulate(ml, nsim = 2, seed = 3)
dim(sims$sim_1)
}
\keyword{models}
\keyword{multivariate}
