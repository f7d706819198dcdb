\name{qnac}
\alias{qnac}
\title{Conditional Quantile Function of Nested Archimedean Copulas}
\description{
  The quantiles of each variable of a nested Archimedean copula given
  the values of some others: the inverse of its conditional distribution
  function, \code{pnac(u, model, given = )}.
}
\usage{
qnac(p, model, given)
}
\arguments{
  \item{p}{probabilities in \eqn{[0, 1]} (or \code{NA}), a numeric
    vector: one for each row of \code{given}, or one for all of them, or
    any number of them where \code{given} has one row.}
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit from \code{\link{fitNAC}}.}
  \item{given}{values in \eqn{(0, 1)} of the variables given, as
    \code{\link{rnac}(given = )} takes them: a vector named by the
    variables (their numbers, as \code{c("1" = 0.01)}, or their names,
    as \code{c(DAX = 0.01)} for a fit), a vector of length \eqn{d} with
    \code{NA} for the other variables, or a matrix of rows of either
    kind.  At least one variable must be left.}
}
\details{
  For each variable \eqn{j} not given, the quantile \eqn{x} solves
  \eqn{P(U_j \le x \mid U_G = g) = p}{P(U_j <= x | U_G = g) = p}: the
  conditional law of \eqn{U_j}{U_j} alone, the other variables not
  given integrated out.  That is the last column of the inverse
  Rosenblatt transform (\code{\link{rosenblatt}}) of the margin of the
  variables \eqn{G} and \eqn{j} (\code{\link{nacMargin}}) with \eqn{G}
  first, found by a safeguarded Newton search on the logarithm of the
  conditional distribution function, with the accuracy of the transform
  (and, where a reflected variable's probability is small, on the
  integral of the conditional density).  \code{p = 0} gives 0 and
  \code{p = 1} gives 1.  With a model of two variables, \code{qnac()} is
  the inverse of the h-function of vine copulas; here any tree and any
  set of given variables.
}
\value{
  With one variable not given, a vector of its quantiles, one for each
  probability (and row of \code{given}); with several, a matrix with a
  column for each of them, named by their names or numbers.
}
\seealso{
  \code{\link{pnac}} with \code{given}, its inverse;
  \code{\link{rnac}} with \code{given} to draw from the conditional
  law; \code{\link{rosenblatt}}.
}
\examples{
## a stress scenario: the conditional medians and 5 \% quantiles of the
## other indices on a day when the DAX is at its 1 \% quantile
x <- diff(log(EuStockMarkets))
fit <- fitNAC(x, "Gumbel")
q <- qnac(c(0.05, 0.5), fit, given = c(DAX = 0.01))
q
## as returns, through each index's empirical quantiles
sapply(colnames(q), function(j) quantile(x[, j], q[, j], names = FALSE))

## the inverse of the conditional distribution function
pnac(q[2, "CAC"], fit, given = c(DAX = 0.01))   # a value named CAC
}
\keyword{distribution}
\keyword{multivariate}
