\name{tauMatrix}
\alias{tauMatrix}
\alias{tailMatrix}
\title{Kendall's Tau and Tail Dependence of Every Pair of a Model}
\description{
  The matrices of Kendall's tau and of the lower and upper tail-dependence
  coefficients that a nested Archimedean copula implies for each pair of
  its variables.
}
\usage{
tauMatrix(model)

tailMatrix(model)
}
\arguments{
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit (\code{\link{fitNAC}}), for
    its model.}
}
\details{
  The bivariate margin of variables \eqn{i}{i} and \eqn{j}{j} of a nested
  Archimedean copula is the Archimedean copula of their lowest common
  node, so their Kendall's tau and tail-dependence coefficients are those
  of the family at that node's parameter (\code{\link{theta2tau}},
  \code{\link{tailDependence}}).  The diagonal is 1.  For a fit the rows
  and columns are named by the columns of the data it was fitted to, so
  that \code{tauMatrix(fit)} can be set beside \code{fit$tau} (the data's
  \code{\link{corKendall}}).

  With reflected variables (\code{\link{nacReflect}}) a pair with one
  reflected variable has the opposite tau, and its tail dependence lies in
  the discordant corners: \code{lower} and \code{upper} (the concordant
  corners) are 0 for it, and \code{lower_upper[i, j]}, the limit of
  \eqn{P(U_i \le t, U_j > 1 - t) / t}{P(U_i <= t, U_j > 1 - t) / t} as
  \eqn{t \to 0}{t -> 0}, holds the coefficient of the model's upper tail
  where \eqn{i}{i} is the reflected one and of its lower tail where
  \eqn{j}{j} is.  A pair with both variables reflected has its lower and
  upper coefficients swapped.
}
\value{
  \code{tauMatrix()}: a \eqn{d \times d}{d x d} symmetric matrix.
  \code{tailMatrix()}: a list of two such matrices, \code{lower} and
  \code{upper}, and the matrix \code{lower_upper} of the discordant
  corners (0 but for pairs with one reflected variable; not symmetric:
  \code{lower_upper[j, i]} is the corner of \eqn{U_j}{U_j} low and
  \eqn{U_i}{U_i} high).
}
\seealso{
  \code{\link{theta2tau}}, \code{\link{tailDependence}},
  \code{\link{corKendall}}, \code{\link{fitNAC}}.
}
\examples{
m <- nacModel("Gumbel", 1.25, 1, nacModel("Gumbel", 2, 2:3, nacModel("Gumbel", 4, 4:5)))
tauMatrix(m)
tailMatrix(m)$upper

## a fit against its data
x <- diff(log(EuStockMarkets))
fit <- fitNAC(x, "Gumbel")
round(tauMatrix(fit) - fit$tau, 3)
}
\keyword{multivariate}
