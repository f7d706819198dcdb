\name{gofNAC}
\alias{gofNAC}
\title{Goodness-of-Fit Test for Nested Archimedean Copulas}
\description{
  Tests whether data come from a nested Archimedean copula of a given
  family, by the Cramér--von Mises distance between the empirical copula
  of the data and the copula fitted to them, or by the Anderson--Darling
  statistic of their Rosenblatt transform, with a p-value from a
  parametric bootstrap; or, given a model alone, whether they come from
  that very copula.
}
\usage{
gofNAC(x, model, method = c("cvm", "rosenblatt"), B = 200)
}
\arguments{
  \item{x}{the data: a numeric matrix or data frame of numeric columns,
    one column per variable, with at least 3 rows, without \code{NA} or
    \code{NaN} and without a constant column (as for \code{fitNAC()});
    raw data and their pseudo-observations (\code{\link{pobs}}) give the
    same test, but for a fit with \code{margins = "known"}, whose data
    must lie in \eqn{(0, 1)}{(0, 1)} and are used as they are.  Where
    both \code{x} and the model have variable names (a fit has its
    data's column names), the columns are matched by name.}
  \item{model}{the copula fitted to \code{x}: the result of
    \code{\link{fitNAC}} (whose way of fitting the bootstrap
    repeats, see \sQuote{The p-value}; a \code{tol} that is not a number
    \eqn{\ge 0}{>= 0} or \code{NULL} is refused before anything is
    drawn), or a \code{\link{nacModel}} object with variables 1 to
    \code{ncol(x)}, for the simple hypothesis that the copula of
    \code{x} is that very model (nothing is fitted, neither to \code{x}
    nor to the bootstrap samples; the margins stay unknown, the data
    ranked).  A fit made on other data than \code{x} (another
    number of observations or another matrix of Kendall's tau) brings a
    warning, since the p-value assumes a fit to \code{x} (its samples
    are refitted, the data are not); to test whether \code{x} comes from
    the model a fit to other data found, pass \code{fit$model}.}
  \item{method}{the statistic: \code{"cvm"} (the default), the
    Cramér--von Mises distance of the empirical copula, or
    \code{"rosenblatt"}, the Anderson--Darling statistic of the
    Rosenblatt transform (see Details).}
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
    (\code{\link{pnac}}).  For a model with reflected variables
    (\code{\link{nacReflect}}), \eqn{U_i} are the pseudo-observations
    with those variables reflected and \eqn{C} the copula before the
    reflection: the statistic by which \code{\link{fitNAC}} chose the
    variables to reflect, whose cost does not grow with their number.  Large values speak against the family.
  }
  \subsection{The Rosenblatt statistic}{
    With \code{method = "rosenblatt"}, the pseudo-observations are
    mapped by the Rosenblatt transform of \code{model}
    (\code{\link{rosenblatt}}) to \eqn{E_1, \dots, E_n}{E_1, ..., E_n},
    which are close to independent uniforms under the model; then
    \eqn{W_i = \sum_k \Phi^{-1}(E_{ik})^2}{W_i = sum_k qnorm(E_ik)^2}
    would be chi-square with \eqn{d} degrees of freedom, and
    \eqn{Z_i = F_{\chi^2_d}(W_i)}{Z_i = pchisq(W_i, d)} are compared with
    the uniform law by the Anderson--Darling statistic
    \deqn{A_n = -n - \frac1n \sum_{i=1}^n (2i - 1) \left(\log Z_{(i)} + \log(1 - Z_{(n+1-i)})\right)}{%
      A_n = -n - 1/n sum_i (2i - 1) (log Z_(i) + log(1 - Z_(n+1-i)))}
    (Breymann, Dias and Embrechts, 2003; the test of Genest, Rémillard
    and Beaudoin, 2009, based on their \eqn{W_i}).  It takes time
    proportional to \eqn{n d} (for the tree's depth and the size of its
    nodes, see \code{\link{rosenblatt}}) where the Cramér--von Mises
    statistic takes \eqn{n^2 d}{n^2 d}, so it serves large samples; its
    power differs, and it depends on the order of the variables.
  }
  \subsection{The p-value}{
    The parameters and the tree of \code{model} were estimated from the
    data, so \eqn{S_n} is compared with its law under the fitted model
    when the fit is repeated on data from it (Genest, Rémillard and
    Beaudoin, 2009): \code{B} times, a sample of \eqn{n} observations is
    drawn from \code{model} (\code{\link{rnac}}), a copula is fitted to
    it as \code{fitNAC()} fitted \code{x}: the whole procedure again,
    with the same families and survival candidates and the same choice
    among them, the same merge rule, or for maximum likelihood the same
    choice of the tree by AIC or BIC, the same estimation (the
    \code{method} of \code{fitNAC()}), the tree of \code{model} where
    the fit was given a tree, the same search for variables to reflect
    and the same margins (so that its family, tree and reflected
    variables may differ from those of \code{model}); and the statistic
    \eqn{S^*_b}{S*_b} of that sample against that fit is computed (the
    same for \eqn{A_n}).  The p-value so accounts for every choice the
    fit made from the data.  For a \code{model} given alone, each sample
    is measured against \code{model} itself, unchanged, and the p-value
    is that of the simple hypothesis; the \code{method} of the result
    says so.  (Earlier versions fitted the samples of a model given alone
    but not the data, which made the test reject about a quarter of
    samples of the very model at the nominal 5 per cent.  In 300 samples
    of 250 from a nested Clayton copula, with \code{B = 100}, both tests
    now rejected the true model given alone in 4.7 and 3.7 per cent of
    them, and the family fitted in 6.0 and 5.3 per cent.)  The p-value is
    \deqn{p = \frac{1 + \#\{b : S^*_b \ge S_n\}}{B + 1},}{%
      p = (1 + #{b : S*_b >= S_n}) / (B + 1),}
    so that it is never 0 and at least \eqn{1/(B + 1)}.  Given a fit
    of \code{x} by \code{fitNAC()} the test is of the family (or
    families), with the tree and parameters unknown; given a model, of
    that model.
  }
  \subsection{Time, parallel work and progress}{
    Each bootstrap sample costs a sample, a fit and a statistic, the
    Cramér--von Mises statistic in time proportional to \eqn{n^2 d}{n^2 d}
    (about 0.05 seconds in all for \eqn{n = 2000}, \eqn{d = 6}, and 8
    to 10 seconds for \eqn{n = 10^5}{n = 1e5}, \eqn{d = 10}), or to
    \eqn{n \log n}{n log n} for \eqn{d = 2}, the Rosenblatt statistic in
    time proportional to \eqn{n d} (3 to 5 seconds for
    \eqn{n = 10^5}{n = 1e5}, \eqn{d = 10}); the fit's default merge rule
    (\code{tol = NULL}) counts concordances in time proportional to
    \eqn{d^2 n \log n}{d^2 n log n} (about a quarter of a second for
    \eqn{n = 10^5}{n = 1e5}, \eqn{d = 10}); a fit by maximum likelihood is refitted so too, at
    the cost of its maximisations for each sample (up to five, each
    about a second for \eqn{n = 2000}, \eqn{d = 10}, see
    \code{\link{fitNAC}}).  A model given alone costs a sample and a
    statistic.  When the \pkg{future.apply}
    package is installed, the samples are run by
    \code{future.apply::future_lapply()}, and so in parallel under a
    parallel \code{future::plan()} (for instance
    \code{plan(multisession)}); each sample then draws from its own
    random-number stream (L'Ecuyer-CMRG) derived from the current seed,
    so that the result depends on the seed (\code{\link{set.seed}}) but
    not on the plan or the number of workers.  An interrupt, an error or
    a lost worker leaves the plan's workers stopped and restarted, as for
    \code{\link{rnac}} in blocks.  Without \pkg{future.apply}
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
  \item{statistic}{\eqn{S_n}, named \code{"S_n"}, or \eqn{A_n}, named
    \code{"A_n"};}
  \item{parameter}{\code{B}, named \code{"B"};}
  \item{p.value}{the bootstrap p-value;}
  \item{method}{a description of the test, with the family and how
    each bootstrap sample was fitted, or that nothing was;}
  \item{data.name}{the expression given as \code{x};}
  \item{boot}{the \code{B} statistics of the bootstrap samples.}
}
\references{
  Breymann, W., Dias, A. and Embrechts, P. (2003). Dependence structures
  for multivariate high-frequency data in finance. \emph{Quantitative
  Finance} \bold{3}(1), 1--14.

  Genest, C., Rémillard, B. and Beaudoin, D. (2009). Goodness-of-fit
  tests for copulas: a review and a power study. \emph{Insurance:
  Mathematics and Economics} \bold{44}(2), 199--213.
}
\seealso{
  \code{\link{fitNAC}} for the fit and the choice among families by the
  statistic; \code{\link{pobs}}; \code{\link{rosenblatt}};
  \code{\link{pnac}}, \code{\link{rnac}}
  and \code{\link{nacModel}}.
}
\examples{
## Clayton data: the Clayton fit is kept, the Gumbel fit (without its
## survival copula, which is nearer Clayton's) rejected
set.seed(1)
U <- rnac(500, nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3)))
gofNAC(U, fitNAC(U, "Clayton"), B = 19)
gofNAC(U, fitNAC(U, "Gumbel", survival = FALSE), B = 19)
## the same by the Rosenblatt transform
gofNAC(U, fitNAC(U, "Gumbel", survival = FALSE), method = "rosenblatt", B = 19)
## the simple hypothesis that U comes from the very model that drew it
gofNAC(U, nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3)), B = 19)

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
