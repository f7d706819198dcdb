\name{nacMargin}
\alias{nacMargin}
\title{Margins of Nested Archimedean Copulas}
\description{
  The copula of some of the variables of a nested Archimedean copula,
  again a nested Archimedean copula: the tree pruned to those variables.
}
\usage{
nacMargin(model, vars)
}
\arguments{
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit from \code{\link{fitNAC}}.}
  \item{vars}{the variables of the margin, distinct: numbers from 1 to
    \eqn{d}, or names of the variables where the model has them (a
    fit's are the column names of its data).  They become the
    variables \eqn{1, \dots, k}{1, ..., k} of the margin, in the order
    given.}
}
\details{
  The margin is the copula with the other coordinates at 1.  A variable
  at 1 drops out of its node's sum, so the tree keeps the nodes that
  hold variables of the margin: a node left with one variable passes it
  to its parent (a one-dimensional copula is its variable itself), and
  a node left with no variables of its own and one child is that
  child's copula, so the child takes its place.  Every node keeps its
  family and parameter, and the children still have at least their
  parent's parameter.  So \code{pnac(u, nacMargin(model, vars))} is
  \code{pnac()} of the model at the point with \code{u} in the columns
  \code{vars} and 1 elsewhere, and the pairs' Kendall's taus and tail
  dependence are the model's.

  Reflected variables (\code{\link{nacReflect}}) of the margin stay
  reflected, and variable names go with their variables.
}
\value{
  A \code{\link{nacModel}} of dimension \code{length(vars)}, with the
  reflected variables among \code{vars} renumbered, and with the names
  of \code{vars} as its variable names where the model has names.
}
\seealso{
  \code{\link{pnac}}, with \code{given} for the conditional distribution
  of some variables given others; \code{\link{nacModel}},
  \code{\link{tauMatrix}}.
}
\examples{
m <- nacModel("Gumbel", 1.5, 1, list(nacModel("Gumbel", 3, 2, nacModel("Gumbel", 6, 3:4)),
                                     nacModel("Gumbel", 2, 5)))
nacMargin(m, c(3, 4))       # the grandchild alone
nacMargin(m, c(5, 2, 3))    # variable 5 becomes 1, 2 becomes 2, 3 becomes 3
u <- c(0.3, 0.6, 0.4)
c(margin = pnac(u, nacMargin(m, c(5, 2, 3))),
  model = pnac(c(1, 0.6, 0.4, 1, 0.3), m))

## a fit's margin, by the names of the data's columns
fit <- fitNAC(diff(log(EuStockMarkets)), "Gumbel")
nacMargin(fit, c("DAX", "CAC"))
}
\keyword{multivariate}
