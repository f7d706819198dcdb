\name{gofNAC}
\alias{gofNAC}
\title{Goodness-of-Fit Test for Nested Archimedean Copulas}
\description{
  Tests whether data come from a nested Archimedean copula of a given
  family, by the Cramér--von Mises distance between the empirical copula
  of the data and the copula fitted to them, with a p-value from a
  parametric bootstrap.
}
\usage{
gofNAC(x, model, B = 200)
}
\arguments{
  \item{x}{the data: a numeric matrix or data frame of numeric columns,
    one column per variable, with at least 3 rows, without \code{NA} or
    \code{NaN} and without a constant column (as for \code{fitNAC()});
    raw data and their pseudo-observations (\code{\link{pobs}}) give the
    same test.}
  \item{model}{the copula fitted to \code{x}: the result of
    \code{\link{fitNAC}} (whose merge rule, its \code{tol} or the
    default, the bootstrap reuses; a \code{tol} that is not a number
    \eqn{\ge 0}{>= 0} or \code{NULL} is refused before anything is
    drawn), or a \code{\link{nacModel}} object with variables 1 to
    \code{ncol(x)} (the bootstrap then uses the default of
    \code{fitNAC()}).  A fit made on other data than \code{x} (another
    number of observations or another matrix of Kendall's tau) brings a
    warning, since the p-value assumes a fit to \code{x}: such a fit is
    tested as its model would be, which a user who means it can pass
    as \code{fit$model}.}
  \item{B}{the number of bootstrap samples, a whole number
    \eqn{\ge 1}{>= 1}.}
}
\details{
  \subsection{The statistic}{
    With \eqn{U_1, \dots, U_n}{U_1, ..., U_n} the pseudo-observations of
    \code{x} and
    \eqn{C_n(u) = \frac1n \sum_k 1(U_k \le u)}{C_n(u) = 1/n sum_k 1(U_k <= u)}
    (componentwise) their empirical copula, the statistic is
    \deqn{S_n = \sum_{i=1}^n \left(C_n(U_i) - C(U_i)\right)^2,}{%
      S_n = sum_i (C_n(U_i) - C(U_i))^2,}
    where \eqn{C} is the distribution function of \code{model}
    (\code{\link{pnac}}).  Large values speak against the family.
  }
  \subsection{The p-value}{
    The parameters and the tree of \code{model} were estimated from the
    data, so \eqn{S_n} is compared with its law under the fitted model
    when the fit is repeated on data from it (Genest, Rémillard and
    Beaudoin, 2009): \code{B} times, a sample of \eqn{n} observations is
    drawn from \code{model} (\code{\link{rnac}}), a copula of the same
    family is fitted to it with the same tolerance (its tree may differ
    from that of \code{model}), and the statistic
    \eqn{S^*_b}{S*_b} of that sample against that fit is computed.  The
    p-value is
    \deqn{p = \frac{1 + \#\{b : S^*_b \ge S_n\}}{B + 1},}{%
      p = (1 + #{b : S*_b >= S_n}) / (B + 1),}
    so that it is never 0 and at least \eqn{1/(B + 1)}.  The test is
    meant for a \code{model} fitted to \code{x} by \code{fitNAC()}: it
    tests the family, with the tree and parameters unknown.
  }
  \subsection{Time, parallel work and progress}{
    Each bootstrap sample costs a fit and a statistic, the latter in
    time proportional to \eqn{n^2 d}{n^2 d} (about 0.05 seconds in all
    for \eqn{n = 2000}, \eqn{d = 6}).  When the \pkg{future.apply}
    package is installed, the samples are run by
    \code{future.apply::future_lapply()}, and so in parallel under a
    parallel \code{future::plan()} (for instance
    \code{plan(multisession)}); each sample then draws from its own
    random-number stream (L'Ecuyer-CMRG) derived from the current seed,
    so that the result depends on the seed (\code{\link{set.seed}}) but
    not on the plan or the number of workers.  Without \pkg{future.apply}
    the samples are drawn one after the other from the current stream,
    which gives other (equally valid) bootstrap samples for the same
    seed.  When the \pkg{progressr} package is installed, each sample
    reports one step of progress; nothing is shown unless progress
    reporting is switched on, e.g. by \code{progressr::handlers(global =
    TRUE)} or \code{progressr::with_progress()}.
  }
  The bootstrap assumes independent observations: for time series such
  as daily returns, serial dependence makes the p-value too small.
}
\value{
  An object of class \code{"htest"}, a list with components
  \item{statistic}{\eqn{S_n}, named \code{"S_n"};}
  \item{parameter}{\code{B}, named \code{"B"};}
  \item{p.value}{the bootstrap p-value;}
  \item{method}{a description of the test, with the family;}
  \item{data.name}{the expression given as \code{x}.}
}
\references{
  Genest, C., Rémillard, B. and Beaudoin, D. (2009). Goodness-of-fit
  tests for copulas: a review and a power study. \emph{Insurance:
  Mathematics and Economics} \bold{44}(2), 199--213.
}
\seealso{
  \code{\link{fitNAC}} for the fit and the choice among families by the
  statistic; \code{\link{pobs}}; \code{\link{pnac}}, \code{\link{rnac}}
  and \code{\link{nacModel}}.
}
\examples{
## Clayton data: the Clayton fit is kept, the Gumbel fit rejected
set.seed(1)
U <- rnac(500, nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3)))
gofNAC(U, fitNAC(U, "Clayton"), B = 19)
gofNAC(U, fitNAC(U, "Gumbel"), B = 19)

\dontrun{
## the bootstrap on two parallel workers, with a progress bar
future::plan(future::multisession, workers = 2)
progressr::with_progress(g <- gofNAC(U, fitNAC(U, "Clayton")))
future::plan(future::sequential)
g
}
}
\keyword{htest}
\keyword{multivariate}
