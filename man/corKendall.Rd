\name{corKendall}
\alias{corKendall}
\title{Matrix of Kendall's Tau}
\description{
  Kendall's rank correlation of every pair of columns of a data set,
  computed in \eqn{O(n \log n)}{O(n log n)} time per pair.
}
\usage{
corKendall(x)
}
\arguments{
  \item{x}{a numeric matrix or data frame of numeric columns with at
    least 2 rows, without \code{NA} or \code{NaN}; \code{Inf} and
    \code{-Inf} are allowed and count as the largest and the smallest
    values.}
}
\details{
  The value for columns \eqn{j} and \eqn{k} is Kendall's tau-b,
  \deqn{\tau_b = \frac{n_c - n_d}{\sqrt{(n_0 - n_j)(n_0 - n_k)}},}{%
    tau_b = (nc - nd) / sqrt((n0 - nj) (n0 - nk)),}
  with \eqn{n_c}{nc} and \eqn{n_d}{nd} the numbers of concordant and
  discordant pairs of observations, \eqn{n_0 = n(n-1)/2}{n0 = n (n - 1)/2}
  and \eqn{n_j}{nj}, \eqn{n_k}{nk} the numbers of pairs tied in column
  \eqn{j} and in column \eqn{k}.  Without ties this is Kendall's tau;
  with ties it is what \code{\link{cor}(x, method = "kendall")} gives.
  The counts come from Knight's algorithm, a merge sort that counts the
  discordant pairs as it goes (\code{\link[pcaPP]{cor.fk}}), so that
  \eqn{n = 10^5}{n = 1e5} observations of 10 variables take about a
  second, where \code{cor()} takes time in proportion to \eqn{n^2}.

  Kendall's tau depends on the data only through the order of each
  column, so the columns are turned into ranks (ties by average ranks)
  before the counts.

  A pair with a constant column has no tau: its entry is \code{NA}.
}
\value{
  A symmetric numeric matrix with one row and one column for each column
  of \code{x}, ones on the diagonal and the column names of \code{x} as
  row and column names.
}
\references{
  Knight, W. R. (1966). A computer method for calculating Kendall's tau
  with ungrouped data. \emph{Journal of the American Statistical
  Association} \bold{61}(314), 436--439.
}
\seealso{
  \code{\link{fitNAC}}, which builds the tree of a nested copula from
  this matrix; \code{\link{tau2theta}} for the parameter of a family at
  a given tau; \code{\link{pobs}}.
}
\examples{
x <- cbind(a = c(1, 2, 3, 4, 5), b = c(2, 1, 4, 3, 5), c = c(1, 1, 2, 2, 3))
corKendall(x)
all.equal(corKendall(x), cor(x, method = "kendall"))

## a nested Gumbel copula: tau 0.5 within the pair 2, 3 and 0.2 elsewhere
set.seed(1)
U <- rnac(1000, nacModel("Gumbel", 1.25, 1, nacModel("Gumbel", 2, 2:3)))
round(corKendall(U), 2)
}
\keyword{multivariate}
