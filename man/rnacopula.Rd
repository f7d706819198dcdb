\name{rnacopula}
\alias{rnacopula}
\title{Random Samples from Two-Level Nested Archimedean Copulas}
\description{
  Draws observations from a nested Archimedean copula with two levels: an
  outer (root) Archimedean copula with parameter \code{theta0} that joins
  \code{d0} variables of its own and \code{length(d)} child Archimedean
  copulas of the same family, the \eqn{k}th with parameter
  \code{theta1[k]} and dimension \code{d[k]}.
}
\usage{
rnacopula(n, family, theta0, theta1, d, d0 = 0)
}
\arguments{
  \item{n}{number of observations, a non-negative whole number (or, as
    in \code{\link{runif}}, a numeric vector of length > 1, whose length
    is taken; a data frame, a list or a character vector is refused).}
  \item{family}{the Archimedean family, one of \code{"AMH"},
    \code{"Clayton"}, \code{"Frank"}, \code{"Gumbel"} and \code{"Joe"},
    matched ignoring case (the families of one parameter per node; the
    outer-power families' models are built with \code{\link{nacModel}}).}
  \item{theta0}{parameter of the root copula, a single number in the
    family's range (see \code{\link{nacModel}}).}
  \item{theta1}{parameters of the child copulas, one per child, each in
    the family's range and \code{>= theta0}; \code{theta1[k] == theta0} is
    allowed.}
  \item{d}{dimensions of the child copulas, positive whole numbers, as
    many as \code{theta1}.}
  \item{d0}{number of variables attached directly to the root, a
    non-negative whole number.}
}
\details{
  A shorthand for \code{\link{rnac}} on the two-level model
  \preformatted{nacModel(family, theta0, seq_len(d0),
         list(nacModel(family, theta1[1], <the next d[1] variables>),
              nacModel(family, theta1[2], <the next d[2] variables>), ...))}
  with the default \code{approx} of \code{rnac()}: the copula is
  \deqn{C(u) = \psi_0\Big(\sum_{i \le d_0} \psi_0^{-1}(u_{0i}) +
    \sum_k \psi_0^{-1}\big(C_k(u_k)\big)\Big),\quad
    C_k(u_k) = \psi_k\Big(\sum_{j \le d_k} \psi_k^{-1}(u_{kj})\Big),}{%
    C(u) = psi0( sum_i psi0^{-1}(u0i) + sum_k psi0^{-1}(Ck(uk)) ),
    Ck(uk) = psik( sum_j psik^{-1}(ukj) ),}
  with the generators, the construction, the draw order and the accuracy
  described on the help pages of \code{\link{nacModel}} and
  \code{\link{rnac}}. Models of any depth are built with
  \code{nacModel()} and sampled with \code{rnac()}.
}
\value{
  A numeric matrix with \code{n} rows and \code{d0 + sum(d)} columns,
  each row one observation with standard uniform margins: first the
  \code{d0} root variables, then the \code{d[1]} variables of the first
  child, then those of the second child, and so on.
}
\seealso{
  \code{\link{nacModel}} and \code{\link{rnac}} for models of any depth,
  \code{\link{pnac}}, \code{\link{theta2tau}}.
}
\references{
  McNeil, A. J. (2008). Sampling nested Archimedean copulas.
  \emph{Journal of Statistical Computation and Simulation} \bold{78}(6),
  567--581.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  Hofert, M. and Maechler, M. (2011). Nested Archimedean copulas meet R:
  the nacopula package. \emph{Journal of Statistical Software}
  \bold{39}(9), 1--20.
}
\examples{
set.seed(1)
## a Clayton copula with one root variable and two children of
## dimensions 2 and 3 (Kendall's tau 1/3 at the root, 0.6 and 0.75 within)
U <- rnacopula(500, "Clayton", theta0 = 1, theta1 = c(3, 6),
               d = c(2, 3), d0 = 1)
dim(U)
round(cor(U, method = "kendall"), 2)

## the same seed gives the same sample
set.seed(1)
identical(U, rnacopula(500, "Clayton", 1, c(3, 6), c(2, 3), d0 = 1))
}
\keyword{distribution}
\keyword{multivariate}
