\name{nacReflect}
\alias{nacReflect}
\title{Nested Archimedean Copulas with Reflected Variables}
\description{
  Reflects variables of a nested Archimedean copula: the model of the
  vector with \eqn{U_j}{U_j} replaced by \eqn{1 - U_j}{1 - U_j} for the
  variables \code{vars}, whose dependence with the unreflected variables
  is then negative.
}
\usage{
nacReflect(model, vars)
}
\arguments{
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit from \code{\link{fitNAC}}
    (its model is taken).}
  \item{vars}{the variables to reflect: distinct whole numbers from 1 to
    \eqn{d}, or names of variables where the model has them (a fit's
    are the column names of its data, as \code{"Examination"} in a fit
    to \code{swiss}); a variable already reflected is reflected back.}
}
\details{
  Reflecting a variable keeps every property of the nested model: the
  reflected vector is sampled from the same draws, its distribution
  function is a sum of values of the model's one, and its density is the
  model's at the reflected point.  Kendall's tau of a pair with one
  reflected variable is minus the model's, and with both reflected it is
  the model's.  Reflecting every variable gives the survival copula of the
  model.

  The reflected variables are a field \code{reflect} of the model (sorted
  integers), held at its root; a reflected model used as a child in
  \code{\link{nacModel}} brings its reflected variables to the new root.
  Every function that takes a model honours it: \code{\link{rnac}} draws
  \eqn{1 - U_j}{1 - U_j} for those columns (computed from the same draws
  without the rounding of \eqn{1 - U_j}{1 - U_j}), \code{\link{pnac}}
  evaluates the probability of the reflected events by inclusion and
  exclusion, \code{\link{dnac}} the density at
  \eqn{1 - u_j}{1 - u_j} (from \eqn{u_j}{u_j} itself, accurate where
  \eqn{1 - u_j}{1 - u_j} would round).  \code{print()} lists the
  reflected variables.  The model of a fit keeps the fit's variable
  names (a field \code{names}), which \code{print()} shows and by which
  the functions that take variables and points match them.
}
\value{
  The model with the variables \code{vars} reflected.
}
\seealso{
  \code{\link{nacModel}}, \code{\link{pnac}} (also for survival
  probabilities), \code{\link{rnac}}, \code{\link{dnac}}.
}
\examples{
m <- nacModel("Clayton", 2, 1, nacModel("Clayton", 5, 2:3))
r <- nacReflect(m, 1)
r
set.seed(1)
U <- rnac(2000, r)
## variable 1 is now negatively related to 2 and 3
round(corKendall(U), 2)
## P(U1 <= 0.3, U2 <= 0.6, U3 <= 0.6) of the reflected model
pnac(c(0.3, 0.6, 0.6), r)
## reflecting twice undoes it
identical(nacReflect(r, 1), m)

## a fit's variables by name
fit <- fitNAC(swiss, "Gumbel", reflect = FALSE)
nacReflect(fit, "Examination")
}
\keyword{distribution}
\keyword{multivariate}
