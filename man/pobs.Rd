\name{pobs}
\alias{pobs}
\title{Pseudo-Observations}
\description{
  Turns each column of a data set into its ranks scaled to the open unit
  interval: the pseudo-observations on which rank-based copula methods
  work.
}
\usage{
pobs(x)
}
\arguments{
  \item{x}{a numeric vector, matrix or data frame of numeric columns,
    without \code{NA} or \code{NaN}; a vector is taken as one column.}
}
\details{
  The value for observation \eqn{i} in column \eqn{j} is
  \eqn{R_{ij}/(n + 1)}{R[i, j] / (n + 1)}, where
  \eqn{R_{ij}}{R[i, j]} is the rank of \code{x[i, j]} among the
  \eqn{n} values of column \eqn{j}; tied values get the average of the
  ranks they share (\code{\link{rank}} with \code{ties.method =
  "average"}).  Dividing by \eqn{n + 1} rather than \eqn{n} keeps every
  value strictly inside \eqn{(0, 1)}, where copulas and their generators
  are finite.

  Pseudo-observations depend on the data only through the order of each
  column's values, so any increasing transformation of a column leaves
  them unchanged, and \code{pobs(pobs(x))} is \code{pobs(x)}.
}
\value{
  For a vector, a vector of the same length; otherwise a plain numeric
  matrix (also for a time series, whose time attributes are dropped) of
  the same dimensions as \code{x}, with its row and column names.
}
\seealso{
  \code{\link{corKendall}} for Kendall's tau, which also rests on ranks;
  \code{\link{fitNAC}} and \code{\link{gofNAC}}, which take raw data or
  pseudo-observations alike; \code{\link{pnac}} for the copula at
  pseudo-observations.
}
\examples{
pobs(c(3, 1, 3, 2))                  # ties share the rank 3.5
x <- cbind(a = c(0.2, 5, 1.1, 7), b = c(10, 30, 20, 40))
pobs(x)
identical(pobs(exp(x)), pobs(x))     # only the order of each column matters
}
\keyword{multivariate}
