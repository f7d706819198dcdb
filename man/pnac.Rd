\name{pnac}
\alias{pnac}
\title{Distribution Function of Nested Archimedean Copulas}
\description{
  Evaluates the copula of a \code{\link{nacModel}} at points of the unit
  cube.
}
\usage{
pnac(u, model, lower.tail = TRUE, log.p = FALSE, given = NULL)
}
\arguments{
  \item{u}{a point, a numeric vector of length \eqn{d} (the model's
    dimension), or several points, the rows of a matrix (or data frame)
    with \eqn{d} columns; values in \eqn{[0, 1]}, or \code{NA}.  Where
    both the model and \code{u} have variable names (a fit has its
    data's column names), the columns (or the vector's elements) are
    matched by name, in any order; other names are refused.  With
    \code{given}: values of the variables not given, a vector (one point,
    or with one variable many values of it) or the rows of a matrix, of
    all of them in order, or of those that its names (or column names)
    name; the others are integrated out.}
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit (\code{\link{fitNAC}}), for
    its model.}
  \item{lower.tail}{\code{TRUE} for \eqn{P(U \le u)}{P(U <= u)}, the
    copula; \code{FALSE} for the survival probability
    \eqn{P(U > u)}{P(U > u)}, every coordinate above its value.}
  \item{log.p}{\code{TRUE} for the logarithm of the probability.}
  \item{given}{\code{NULL}, or values in \eqn{(0, 1)} of some variables,
    as \code{\link{rnac}(given = )} takes them (a vector named by the
    variables' numbers or names, a vector of length \eqn{d} with
    \code{NA} for the others, or a matrix of rows of either kind, one
    row or as many as \code{u}): the conditional distribution function
    of the variables of \code{u} given these.}
}
\details{
  For each node with generator \eqn{\psi}{psi}, own variables \eqn{j} and
  children \eqn{k},
  \deqn{C(u) = \psi\Big(\sum_j \psi^{-1}(u_j) + \sum_k \psi^{-1}\big(C_k(u)\big)\Big).}{%
    C(u) = psi( sum_j psi^{-1}(u_j) + sum_k psi^{-1}(C_k(u)) ).}
  The sums are carried as logarithms, and
  \eqn{\psi^{-1}(C_k(u))}{psi^{-1}(C_k(u))} is evaluated as the inner
  generator \eqn{\psi^{-1} \circ \psi_k}{psi^{-1}(psi_k(.))} of the child's
  own sum, so the result keeps its accuracy at strong dependence, where
  \eqn{\psi^{-1}(u_j)}{psi^{-1}(u_j)} can lie far below the smallest double
  (for Gumbel with \eqn{\theta = 50}{theta = 50} and \eqn{u_j = 1 - 10^{-7}}{u_j = 1 - 1e-7}
  it is about \eqn{10^{-350}}{1e-350}) and a child's copula would round to
  1. The result lies in \eqn{[0, 1]} and is non-decreasing in each
  coordinate; it is 0 where a coordinate is 0, and \eqn{u_j} where all
  other coordinates are 1.

  For a model with reflected variables (\code{\link{nacReflect}}) the
  events of those variables are reflected:
  \eqn{P(1 - U_j \le u_j) = P(U_j \ge 1 - u_j)}{P(1 - U_j <= u_j) = P(U_j >= 1 - u_j)}.
  A probability with \eqn{k} such upper events (the reflected variables,
  or with \code{lower.tail = FALSE} the others) is the sum of
  \eqn{2^k}{2^k} values of the distribution function by inclusion and
  exclusion, for example
  \eqn{P(U_1 > u, U_2 > v) = 1 - u - v + C(u, v)}{P(U1 > u, U2 > v) = 1 - u - v + C(u, v)}
  in dimension 2.  At each point the sum is formed either from the values
  of \eqn{C}{C} or from those of \eqn{1 - C}{1 - C} (computed without the
  rounding of \eqn{1 - C}{1 - C}), whichever are the smaller, so its
  absolute error is about \eqn{2^k 10^{-16}}{2^k 1e-16} times the larger
  of those terms: survival probabilities near the upper corner keep
  their relative accuracy (at \eqn{u = v = 1 - 10^{-6}}{u = v = 1 - 1e-6}
  in a Clayton copula the relative error is about
  \eqn{10^{-10}}{1e-10}), but a probability far below the terms loses
  it.  At most \eqn{k = 20}{k = 20} is taken: beyond, each point would
  cost more than a million values.

  With \code{given}, the conditional probability of the events of the
  variables \eqn{F} of \code{u} given \eqn{U_G = g}{U_G = g} is the
  ratio of the mixed derivatives of the copula of the margin of
  \eqn{G} and \eqn{F} (\code{\link{nacMargin}}) in the variables
  \eqn{G}, at the point and with \eqn{F} at 1.  For one variable this
  is a column of the Rosenblatt transform (\code{\link{rosenblatt}}),
  with its accuracy: the relative accuracy of its logarithm, and where
  one minus it is small (the upper tail, or the lower tail of a
  reflected variable) the integral of the conditional density.  For
  several, the events of reflected variables and the upper tail are
  sums of \eqn{2^k}{2^k} ratios, with an absolute error of about
  \eqn{2^k 10^{-16}}{2^k 1e-16}.  \code{\link{qnac}} is the inverse.

  With \code{log.p = TRUE} the logarithm is computed from the logarithm
  of the root's sum directly, not as the logarithm of the copula: it stays
  finite where the copula underflows to 0 (a Clayton or Gumbel copula in
  dimension 60 with every coordinate \eqn{10^{-300}}{1e-300}), and it is at
  most 0.
}
\value{
  A numeric vector with one value per point: the copula at that point (or
  its logarithm), or with \code{given} the conditional probability, or
  \code{NA} where the point has an \code{NA} coordinate.
}
\seealso{
  \code{\link{dnac}} for the density, \code{\link{qnac}} for the
  conditional quantiles, \code{\link{nacMargin}}, \code{\link{nacModel}},
  \code{\link{rnac}}; \code{\link{theta2tau}}.
}
\examples{
m <- nacModel("Gumbel", 1.5, 1, list(nacModel("Gumbel", 3, 2:3)))
pnac(c(0.5, 0.5, 0.5), m)
## margins are uniform: all other coordinates at 1
pnac(c(1, 0.3, 1), m)
## the logarithm where the copula underflows
pnac(rep(1e-300, 3), m, log.p = TRUE)

## the empirical distribution of a sample against the copula
set.seed(1)
U <- rnac(10000, m)
u <- c(0.7, 0.4, 0.6)
c(empirical = mean(U[, 1] <= u[1] & U[, 2] <= u[2] & U[, 3] <= u[3]),
  copula = pnac(u, m))

## given variable 1 at 0.1: the law of variables 2 and 3 together, and
## of variable 3 alone
pnac(c(0.4, 0.6), m, given = c("1" = 0.1))
pnac(c("3" = 0.6), m, given = c("1" = 0.1))
V <- rnac(10000, m, given = c("1" = 0.1))
mean(V[, 2] <= 0.4 & V[, 3] <= 0.6)
}
\keyword{distribution}
\keyword{multivariate}
