\name{rnac}
\alias{rnac}
\title{Random Samples from Nested Archimedean Copulas}
\description{
  Draws observations from the nested Archimedean copula described by a
  \code{\link{nacModel}} object: a tree of any depth whose nodes are
  Archimedean copulas of one of the families AMH, Clayton, Frank, Gumbel
  and Joe.  Large samples are drawn in blocks, each from its own
  L'Ecuyer-CMRG stream, which can be spread over parallel workers through
  the \pkg{future} framework with the same result as in one session.
}
\usage{
rnac(n, model, approx = 10000, blocksize = 1e5)
}
\arguments{
  \item{n}{number of observations, a non-negative whole number.}
  \item{model}{a \code{\link{nacModel}} object whose variables are
    exactly \code{1} to \code{d}.}
  \item{approx}{a whole number \eqn{\ge 0}{>= 0}: for the Joe family, a
    child's \eqn{V} given its parent's \eqn{V_p > }{Vp > }\code{approx} is
    drawn by the stable limit of the sum of \eqn{V_p}{Vp} Sibuya
    variates, and for the Frank family it is the threshold of the inner
    Joe sampler (see \code{\link{rF01Joe}} and \code{\link{rF01Frank}}).}
  \item{blocksize}{a whole number from 1 to \code{.Machine$integer.max}:
    for \code{n} above it, the rows are drawn in blocks of
    \code{blocksize} rows, each from its own stream (see
    \sQuote{Blocks and parallel workers}).  The default \code{1e5} keeps
    the blocks at 0.8 MB per column.}
}
\details{
  \subsection{The construction}{
    The Marshall--Olkin construction extended to trees (McNeil, 2008;
    Hofert, 2011): for each observation,
    \enumerate{
      \item \eqn{V} of the root is drawn from the law \eqn{F_0}{F0} whose
        Laplace--Stieltjes transform is the root's generator \eqn{\psi}{psi};
      \item for each child \eqn{c} of a node \eqn{p}, \eqn{V_c}{Vc} given
        \eqn{V_p}{Vp} is drawn from the law \eqn{F_{01}(V_p)}{F01(Vp)} with
        Laplace transform
        \eqn{\exp(-V_p\,\psi_p^{-1}(\psi_c(t)))}{exp(-Vp psi_p^{-1}(psi_c(t)))};
      \item each variable \eqn{j} attached to a node gets
        \eqn{U_j = \psi(E_j / V)}{U_j = psi(E_j / V)} with the node's
        generator and \eqn{V}, and an independent standard exponential
        \eqn{E_j}.
    }
    The laws \eqn{F_0}{F0} of the root's \eqn{V} and
    \eqn{F_{01}(v)}{F01(v)} of a child's given its parent's \eqn{V = v},
    with \eqn{\alpha = \theta_p / \theta_c}{alpha = theta_p / theta_c}:
    \describe{
      \item{AMH}{geometric on \eqn{\{1, 2, \dots\}}{{1, 2, ...}} with
        success probability \eqn{1 - \theta}{1 - theta}; \eqn{v} plus a
        negative binomial variate with size \eqn{v} and probability
        \eqn{(1 - \theta_c)/(1 - \theta_p)}{(1 - theta_c)/(1 - theta_p)}.}
      \item{Clayton}{Gamma with shape \eqn{1/\theta}{1/theta}; exponentially
        tilted stable with Laplace transform
        \eqn{\exp(-v((1 + t)^\alpha - 1))}{exp(-v ((1 + t)^alpha - 1))}.}
      \item{Frank}{logarithmic with \eqn{p = 1 - e^{-\theta}}{p = 1 - e^-theta};
        the Frank inner law, by Joe rejection or sums of logarithmic
        variates.}
      \item{Gumbel}{positive stable with Laplace transform
        \eqn{\exp(-t^{1/\theta})}{exp(-t^(1/theta))};
        \eqn{v^{1/\alpha} S}{v^(1/alpha) S} with \eqn{S} positive stable
        of index \eqn{\alpha}{alpha}.}
      \item{Joe}{Sibuya with \eqn{\alpha = 1/\theta}{alpha = 1/theta}; the
        sum of \eqn{v} Sibuya(\eqn{\alpha}{alpha}) variates, or its stable
        limit for \eqn{v >}{v >} \code{approx}.}
    }
    A child with the parameter of its parent takes the parent's \eqn{V}
    without a draw, and so does a root at independence (Gumbel or Joe
    \eqn{\theta = 1}{theta = 1}, AMH \eqn{\theta = 0}{theta = 0}), where
    \eqn{V = 1}.  Each \eqn{V} is carried as its logarithm, so that laws
    whose variates leave the double range still give proper
    \eqn{U_j}{U_j}.
  }
  \subsection{Draw order}{
    For \code{n <= blocksize}, all variates come from R's current
    generator (\code{\link{set.seed}}, \code{\link{RNGkind}}), in this
    order: the nodes in preorder (a node, then the subtrees of its
    children in order); at each node first its \eqn{n} values of \eqn{V}
    (from \eqn{F_0}{F0} at the root, from \eqn{F_{01}}{F01} given the
    parent's elsewhere), then \eqn{n} exponentials for each of its own
    variables in increasing order.  The \eqn{n \times d}{n x d} result is
    allocated before anything is drawn.
  }
  \subsection{Blocks and parallel workers}{
    For \code{n > blocksize}, the rows are drawn in consecutive blocks of
    \code{blocksize} rows, the last one shorter.  First, six uniforms
    \eqn{u_1, \dots, u_6}{u1, ..., u6} are drawn with \code{runif(6)}
    from the caller's stream, whatever its kind, and form the seed of
    block 1 for the generator \code{"L'Ecuyer-CMRG"}:
    \eqn{s_i = 1 + \lfloor u_i (m_1 - 1) \rfloor}{s_i = 1 + floor(u_i (m1 - 1))}
    for \eqn{i = 1, 2, 3} and
    \eqn{s_i = 1 + \lfloor u_i (m_2 - 1) \rfloor}{s_i = 1 + floor(u_i (m2 - 1))}
    for \eqn{i = 4, 5, 6}, with the moduli \eqn{m_1 = 4294967087}{m1 = 4294967087}
    and \eqn{m_2 = 4294944443}{m2 = 4294944443}.  Block \eqn{k + 1} takes
    \code{\link[parallel]{nextRNGStream}} of block \eqn{k}'s seed.  Each
    block is drawn as above (the same draw order) with
    \code{RNGkind("L'Ecuyer-CMRG", "Inversion", "Rejection")} and its
    seed, whatever the kinds of the caller or of the worker, and the
    generator state of the session that drew it is set back afterwards.

    So the result depends on the caller's seed and on \code{blocksize}
    only: it is the same matrix in one session and on any number of
    workers, under any \code{\link[future]{plan}}.  After the call the
    caller's stream stands six uniforms further on, as after
    \code{runif(6)}, and its \code{RNGkind()} is as before; repeated calls
    give different samples, and \code{set.seed()} before a call
    reproduces it.  With \code{n <= blocksize} the result is that of a
    single stream, as described under \sQuote{Draw order}; a call with
    \code{n > blocksize} does not give the same numbers as one with a
    larger \code{blocksize}.

    When the \pkg{future} package is installed, the blocks go in groups
    of consecutive blocks through \code{\link[future]{future}()}, so that
    \code{future::plan()} chooses where they are drawn: in this session
    (\code{sequential}, the default), in forked processes
    (\code{multicore}), in background sessions (\code{multisession}), on
    PSOCK workers (\code{cluster}) or under any scheduler that the
    \pkg{future} framework supports.  The workers must find
    \pkg{velmora} in their library paths.  At most one group per worker
    is in flight, each of about a quarter of a worker's share of the
    rows, and each is copied into the result as soon as it is collected,
    so that the calling session holds little more than the result.
    Without \pkg{future}, the blocks are drawn one after the other in
    this session, with the same result.

    Each block signals one step of progress through \pkg{progressr}, when
    installed.  Nothing is shown unless progress is reported, as with
    \code{progressr::with_progress()} or
    \code{progressr::handlers(global = TRUE)}.
  }
}
\value{
  A numeric matrix with \code{n} rows and \code{d} columns, the
  dimension of \code{model}; column \code{j} holds variable \code{j}.
  Every value lies in \eqn{[0, 1]}.
}
\references{
  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  L'Ecuyer, P., Simard, R., Chen, E. J. and Kelton, W. D. (2002). An
  object-oriented random-number package with many long streams and
  substreams. \emph{Operations Research} \bold{50}(6), 1073--1075.

  McNeil, A. J. (2008). Sampling nested Archimedean copulas.
  \emph{Journal of Statistical Computation and Simulation} \bold{78}(6),
  567--581.
}
\seealso{
  \code{\link{nacModel}} to describe the copula, \code{\link{pnac}} for
  its distribution function, \code{\link[parallel]{nextRNGStream}} for
  the streams of the blocks.
}
\examples{
## a 10-dimensional Gumbel copula: two variables on the root and two
## children of four variables each
m <- nacModel("Gumbel", 1.5, 1:2,
              list(nacModel("Gumbel", 3, 3:6), nacModel("Gumbel", 4, 7:10)))
set.seed(1)
U <- rnac(500, m)
dim(U)
round(cor(U, method = "kendall")[c(1, 3, 7), c(2, 4, 8)], 2)

## three levels
m3 <- nacModel("Frank", 2, 1,
               list(nacModel("Frank", 5, 2, list(nacModel("Frank", 9, 3:4)))))
head(rnac(5, m3))

## blocks of 1000 rows: the same matrix in this session and on workers,
## and the caller's stream six uniforms further on
set.seed(2)
X <- rnac(2500, m3, blocksize = 1000)
after <- runif(1)
set.seed(2); invisible(runif(6))
identical(after, runif(1))
\donttest{
if (requireNamespace("future", quietly = TRUE)) {
  oplan <- future::plan("multisession", workers = 2)
  set.seed(2)
  Y <- rnac(2500, m3, blocksize = 1000)
  future::plan(oplan)
  identical(X, Y)
}
}
}
\keyword{distribution}
\keyword{multivariate}
