\name{dnac}
\alias{dnac}
\title{Density of Nested Archimedean Copulas}
\description{
  Evaluates the density of a \code{\link{nacModel}} at points of the unit
  cube, or its logarithm, for trees of any depth and fan-out in each of the
  five families and their outer powers (BB1, BB6, AMH-Gumbel,
  Frank-Gumbel; \code{\link{nacModel}}).
}
\usage{
dnac(u, model, log = FALSE)
}
\arguments{
  \item{u}{a point, a numeric vector of length \eqn{d} (the model's
    dimension), or several points, the rows of a matrix (or data frame)
    with \eqn{d} columns; values in \eqn{[0, 1]}, or \code{NA}.  Where
    both the model and \code{u} have variable names (a fit has its
    data's column names), the columns are matched by name, in any order;
    other names are refused.}
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit (\code{\link{fitNAC}}), for
    its model.}
  \item{log}{\code{TRUE} for the logarithm of the density.}
}
\details{
  For a model with reflected variables (\code{\link{nacReflect}}) the
  density is the model's at the point with those coordinates reflected,
  \eqn{1 - u_j}{1 - u_j}, evaluated from \eqn{u_j}{u_j} itself.

  Given the random variables \eqn{V_n} of the tree's nodes (the laws whose
  Laplace transforms are the generators and inner generators, as in
  \code{\link{rnac}}), the coordinates are independent with
  \eqn{P(U_j \le u \mid V) = \exp(-V_n \psi_n^{-1}(u))}{P(U_j <= u | V) =
  exp(-V_n psi_n^{-1}(u))}, \eqn{n} the node that holds variable \eqn{j}.
  So the density is
  \deqn{c(u) = \prod_j \big|(\psi_n^{-1})'(u_j)\big| \;
    E\Big[\prod_n V_n^{k_n} e^{-V_n s_n}\Big],}{%
    c(u) = prod_j |(psi_n^{-1})'(u_j)| E[ prod_n V_n^(k_n) exp(-V_n s_n) ],}
  with \eqn{k_n} the number of variables of node \eqn{n} and \eqn{s_n} the
  sum of \eqn{\psi_n^{-1}(u_j)}{psi_n^{-1}(u_j)} over them. The expectation
  is taken from the leaves to the root: each node passes its parent a
  polynomial in its own \eqn{V} (in powers of \eqn{V} for Clayton and
  Gumbel, in falling factorials \eqn{V (V - 1) \cdots}{V (V - 1) ...} for
  AMH, Frank and Joe, whose \eqn{V} are whole numbers), whose coefficients
  follow from the partial Bell polynomials of the inner generators'
  derivatives. Every coefficient is a sum of non-negative terms and is
  carried as a logarithm, so that the log-density keeps its accuracy where
  the density lies far outside the range of doubles (a Clayton or Gumbel
  density in dimension 60 can exceed \eqn{10^{1000}}{1e1000}); with
  \code{log = TRUE} it stays finite there.

  The time per point grows with the square of the number of variables
  below a node and with the products of the children's degrees; points
  given together share the work that does not depend on them, so many
  points in one call cost much less per point than one at a time.

  On the boundary of the cube, where a coordinate is 0 or 1, the density is
  taken as 0 (\code{-Inf} with \code{log = TRUE}): the boundary has
  probability 0, and the density's limits there depend on the direction
  from which the point is approached (they can be 0, finite or infinite).
}
\value{
  A numeric vector with one value per point: the density (or its
  logarithm) at that point, or \code{NA} where the point has an \code{NA}
  coordinate.
}
\references{
  A. J. McNeil (2008), Sampling nested Archimedean copulas, \emph{Journal of
  Statistical Computation and Simulation} \bold{78}, 567--581.

  M. Hofert, M. Maechler and A. J. McNeil (2012), Likelihood inference for
  Archimedean copulas in high dimensions under known margins, \emph{Journal
  of Multivariate Analysis} \bold{110}, 133--150.
}
\seealso{
  \code{\link{pnac}} for the distribution function, \code{\link{nacModel}},
  \code{\link{rnac}}.
}
\examples{
m <- nacModel("Gumbel", 1.5, 1, list(nacModel("Gumbel", 3, 2:3)))
dnac(c(0.5, 0.5, 0.5), m)
dnac(rbind(c(0.2, 0.4, 0.6), c(0.9, 0.8, 0.95)), m, log = TRUE)

## the log-likelihood of a sample
set.seed(1)
U <- rnac(500, m)
sum(dnac(U, m, log = TRUE))

## a density beyond the range of doubles stays finite on the log scale
m60 <- nacModel("Clayton", 5, 1:60)
dnac(rep(1e-3, 60), m60, log = TRUE)

## the density integrates to the copula: a bivariate check
m2 <- nacModel("Frank", 4, 1:2)
f <- function(x) sapply(x, function(a)
  integrate(function(b) dnac(cbind(a, b), m2), 0, 0.6)$value)
c(integral = integrate(f, 0, 0.3)$value, copula = pnac(c(0.3, 0.6), m2))
}
\keyword{distribution}
\keyword{multivariate}
