\name{rnac}
\alias{rnac}
\title{Random Samples from Nested Archimedean Copulas}
\description{
  Draws observations from a nested Archimedean copula of any depth given
  as a \code{\link{nacModel}}, or, with \code{given}, observations of
  some of its variables given the values of the others.
}
\usage{
rnac(n, model, approx = 10000, blocksize = 32768, given = NULL)
}
\arguments{
  \item{n}{number of observations, a non-negative whole number (or, as
    in \code{\link{runif}}, a numeric vector of length > 1, whose length
    is taken; a data frame, a list or a character vector is refused).}
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit (\code{\link{fitNAC}}), for
    its model.}
  \item{approx}{a whole number \eqn{\ge 100}{>= 100} (Joe and Frank families):
    the inner law of a Joe child given \eqn{V_p}{Vp}, a sum of
    \eqn{V_p}{Vp} Sibuya variates, is drawn exactly for
    \eqn{V_p \le}{Vp <=} \code{approx} and replaced by its limit law
    \eqn{V_p^{1/\alpha} S}{Vp^(1/alpha) S} above (see Details).}
  \item{blocksize}{a whole number from 1 to \code{.Machine$integer.max}:
    for \code{n} above it, the rows are drawn in blocks of
    \code{blocksize} rows, each from its own stream (see
    \sQuote{Blocks and parallel workers}).  The default \code{32768}
    (\eqn{2^{15}}{2^15}) keeps each column of a block at 256 kB, small
    enough for a processor's cache, which makes parallel workers compete
    less for memory.}
  \item{given}{\code{NULL} (the default), or values in \eqn{(0, 1)} of
    some variables, which the others are drawn given (see
    \sQuote{Conditional sampling}): a numeric vector named by the
    numbers of the given variables, as \code{c("2" = 0.01)}, or by
    their names where the model has them (a fit has its data's column
    names: \code{c(DAX = 0.01)}); a numeric
    vector of length \eqn{d} with \code{NA} for the variables to draw,
    as \code{c(NA, 0.01, NA)}; or a matrix of \code{n} rows of either
    kind (the names as column names, or \eqn{d} columns with
    \code{NA} in the same columns of every row), one row of given values
    for each observation.  Names that are not the model's (such as
    those \code{cbind(U1, NA)} gives) are read as no names: the values
    by position.  A vector or matrix named by all \eqn{d} variables, in
    any order, takes \code{NA} for those to draw.  The given values of reflected variables
    (\code{\link{nacReflect}}) are values of the reflected variables,
    as the model's draws are.}
}
\details{
  \subsection{The construction}{
    The Marshall--Olkin construction extended to trees (McNeil, 2008;
    Hofert, 2011) draws, for each observation, a positive variate
    \eqn{V} at every node: at the root from the law \eqn{F_0}{F0} whose
    Laplace--Stieltjes transform is the root's generator, and at each
    child, given its parent's \eqn{V_p}{Vp}, from the law with Laplace
    transform \eqn{\exp(-V_p\, \psi_p^{-1}(\psi_c(t)))}{exp(-Vp psi_p^{-1}(psi_c(t)))}.
    A variable \eqn{j} of a node is \eqn{U_j = \psi(E_j / V)}{U_j = psi(E_j / V)}
    with independent standard exponential variates \eqn{E_j}. With
    \eqn{\alpha = \theta_p/\theta_c}{alpha = theta_p / theta_c}, the
    laws at the root and of a child given its parent's \eqn{V_p}{Vp} are
    \describe{
      \item{AMH:}{at the root, geometric on \eqn{\{1, 2, \dots\}}{{1, 2, ...}}
        with success probability \eqn{1 - \theta}{1 - theta}; given \eqn{V_p}{Vp}, the
        sum of \eqn{V_p}{Vp} such geometric variates with success
        probability \eqn{(1 - \theta_c)/(1 - \theta_p)}{(1 - theta_c) / (1 - theta_p)}.}
      \item{Clayton:}{at the root, Gamma with shape \eqn{1/\theta}{1/theta}; given \eqn{V_p}{Vp}, tilted stable with Laplace transform
        \eqn{\exp(-V_p((1 + t)^\alpha - 1))}{exp(-Vp ((1 + t)^alpha - 1))}.}
      \item{Frank:}{at the root, logarithmic with
        \eqn{p = 1 - e^{-\theta}}{p = 1 - e^-theta}; given \eqn{V_p}{Vp}, the Frank
        inner law, with probability generating function
        \eqn{((1 - (1 - p_c z)^\alpha)/p_p)^{V_p}}{((1 - (1 - p_c z)^alpha) / p_p)^Vp}.}
      \item{Gumbel:}{at the root, positive stable with Laplace transform
        \eqn{\exp(-t^{1/\theta})}{exp(-t^(1/theta))}; given \eqn{V_p}{Vp},
        \eqn{V_p^{1/\alpha} S}{Vp^(1/alpha) S} with \eqn{S} positive
        stable with Laplace transform \eqn{\exp(-t^\alpha)}{exp(-t^alpha)}.}
      \item{Joe:}{at the root, Sibuya with parameter \eqn{1/\theta}{1/theta}; given \eqn{V_p}{Vp}, the sum of \eqn{V_p}{Vp} Sibuya(\eqn{\alpha}{alpha})
        variates.}
      \item{Outer powers (BB1, BB6, AMH-Gumbel, Frank-Gumbel):}{at the
        root, \eqn{V_\theta^\delta S}{V_theta^delta S}, with
        \eqn{V_\theta}{V_theta} the base family's root variate (drawn
        first) and \eqn{S} positive stable with Laplace transform
        \eqn{\exp(-t^{1/\delta})}{exp(-t^(1/delta))} (drawn next; none
        for \eqn{\delta = 1}{delta = 1}); given \eqn{V_p}{Vp}, with the
        shared \eqn{\theta}{theta} and
        \eqn{\alpha = \delta_p/\delta_c}{alpha = delta_p / delta_c},
        \eqn{V_p^{1/\alpha} S}{Vp^(1/alpha) S} as for Gumbel.  Each
        stable variate takes two uniforms (Kanter's representation, its
        exponential as \eqn{-\log W}{-log W}), and each variable's
        exponential \eqn{E_j}{E_j} is \eqn{-\log W_j}{-log W_j} for a
        uniform \eqn{W_j}{W_j}.}
    }
    A child with the parameter of its parent has \eqn{V_c = V_p}{Vc = Vp},
    and a root at independence (AMH \eqn{\theta = 0}{theta = 0}, Gumbel or
    Joe \eqn{\theta = 1}{theta = 1}) has \eqn{V = 1}; neither draws. Nor
    does a Clayton root with \eqn{\theta < 2^{-120}}{theta < 2^-120},
    whose \eqn{V} is \eqn{1/\theta}{1/theta} (the spread of its Gamma law
    lies below the resolution of a double: the root's variables are
    independent of its children's), or a Frank child with
    \eqn{\theta_c < 2^{-54}}{theta_c < 2^-54}, where
    \eqn{e^{-\theta_c}}{e^-theta_c} rounds to 1 and
    \eqn{V_c = V_p}{Vc = Vp} (it differs with a probability beneath the
    resolution of R's uniforms).

    A plain Clayton copula (a model without children) is drawn instead by
    conditional inversion, which is exact and costs less: \eqn{U_1 = W_1}{U_1 = W_1}
    and, for \eqn{k = 2, \dots, d}{k = 2, ..., d},
    \eqn{U_k = (1 + x_k)^{-1/\theta}}{U_k = (1 + x_k)^(-1/theta)} with
    \eqn{x_k = S_{k-1}(W_k^{-\theta/(1 + (k-1)\theta)} - 1)}{x_k = S_(k-1) (W_k^(-theta / (1 + (k - 1) theta)) - 1)},
    \eqn{S_1 = W_1^{-\theta}}{S_1 = W_1^-theta} and
    \eqn{S_k = S_{k-1} + x_k}{S_k = S_(k-1) + x_k}, for independent uniform
    variates \eqn{W_k}.
  }
  \subsection{Accuracy at strong dependence}{
    At strong dependence these variates spread over thousands of orders
    of magnitude (a Gamma variate with shape 0.01 lies below
    \eqn{10^{-308}}{1e-308} about once in a thousand draws), so each
    \eqn{V} is carried as its logarithm, drawn on the logarithmic scale
    where it could leave the range of doubles, and the generators are
    evaluated in forms that keep their accuracy where
    \eqn{1 - e^{-\theta}}{1 - e^-theta} rounds to 1. No sampled value is 0,
    1 or \code{NaN}: every value lies in \eqn{(0, 1)} and every margin is
    standard uniform, up to Kendall's tau 0.98 and beyond.
  }
  \subsection{Methods}{
    Several exact methods draw the inner laws, and each element takes the
    cheapest: for Clayton, the sum of rejections for
    \eqn{V_p < 2.5}{Vp < 2.5} and double rejection from 2.5 on (as in
    \code{\link{retstable}}), with a ratio
    \eqn{\alpha = \theta_p/\theta_c}{alpha = theta_p / theta_c} below 0.01
    on the logarithmic scale and in forms that keep their accuracy as
    \eqn{\alpha}{alpha} goes to 0 (each at a bounded cost for every
    \eqn{V_p}{Vp}, down to a ratio that underflows); for Frank, by the lower expected cost for
    the element's \eqn{V_p}{Vp}, the Joe rejection method, the
    logarithmic sum or a termwise rejection from Sibuya variates.
    For Joe children (and the Joe proposals of the Frank method) with
    \eqn{V_p >}{Vp >} \code{approx}, the sum of \eqn{V_p}{Vp} Sibuya
    variates is replaced by its limit in law
    \eqn{V_p^{1/\alpha} S}{Vp^(1/alpha) S}, which bounds the cost of a
    draw. The largest difference of the two laws' Laplace transforms is
    at most \eqn{0.28/V_p}{0.28/Vp}, about \eqn{0.271/V_p}{0.271/Vp} for large \eqn{V_p}{Vp} (less for \eqn{\alpha}{alpha}
    near 1), so at most 2.7e-5 with the default \code{approx = 10000}.
    Set \code{approx} larger for more exactness, smaller for speed: for a
    Joe model with parameters 3, 5 and 9, \code{approx = 1000} is about
    four times faster, with an error of at most 2.7e-4.  It is at least
    100: for small \eqn{V_p}{Vp} the limit law is far from the sum's (it
    puts mass below 1, where a sum of \eqn{V_p}{Vp} variates has none),
    and the margins would no longer be uniform.  The limit's values are
    rounded to whole numbers of at least \eqn{V_p}{Vp}, as the sum's are,
    where the next level sums that many variates.
  }
  \subsection{Reflected variables}{
    A variable reflected by \code{\link{nacReflect}} is
    \eqn{1 - U_j = 1 - \psi(E_j / V)}{1 - U_j = 1 - psi(E_j / V)}, from the
    same draws as \eqn{U_j}{U_j} and computed without forming
    \eqn{U_j}{U_j}, so that it keeps its accuracy where \eqn{U_j}{U_j}
    is near 1.
  }
  \subsection{Reproducibility}{
    All variates come from R's random number generator, so a result is
    determined by the seed (\code{\link{set.seed}}) and, for
    \code{n <= blocksize}, by \code{\link{RNGkind}}. For
    \code{n <= blocksize} the draws are made from R's current stream, node
    by node in preorder (a node, then the subtrees of its children in
    order); at each node first its \eqn{V} (\code{n} values), then
    \code{n} standard exponential variates (\code{\link{rexp}}; for the
    outer-power families \code{n} uniforms) for each
    of its own variables in increasing order; a plain Clayton copula
    draws \code{n} uniforms (\code{\link{runif}}) for each variable in
    increasing order. The result is allocated
    before anything is drawn, and the sampler keeps no state.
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
    single stream, as described under \sQuote{Reproducibility}; a call with
    \code{n > blocksize} does not give the same numbers as one with a
    larger \code{blocksize}.

    When the \pkg{future} package is installed, the blocks go in groups
    of consecutive blocks through \code{\link[future]{future}()}, so that
    \code{future::plan()} chooses where they are drawn: in this session
    (\code{sequential}, the default, where the blocks are drawn without
    futures and written in place into the result), in forked processes
    (\code{multicore}), in background sessions (\code{multisession}), on
    PSOCK workers (\code{cluster}) or under any scheduler that the
    \pkg{future} framework supports.  The workers must find
    \pkg{velmora} in their library paths.  At most one group per worker
    is in flight, each of about half a worker's share of the
    rows, and each is copied into the result as soon as it is collected,
    so that the calling session holds little more than the result.
    Without \pkg{future}, the blocks are drawn one after the other in
    this session, with the same result.

    A call interrupted (or stopped by an error) before it has collected
    its blocks stops the workers that still compute them (where the plan
    is \code{multisession}, whose workers are local processes) and sets the
    plan anew with fresh workers, saying so, so that the next call does
    not wait for the old ones; a worker lost (killed, or its connection
    broken) gives an error that says so, and the workers are restarted
    in the same way for the next call.

    Each block signals one step of progress through \pkg{progressr}, when
    installed.  Nothing is shown unless progress is reported, as with
    \code{progressr::with_progress()} or
    \code{progressr::handlers(global = TRUE)}.
  }
  \subsection{Conditional sampling}{
    With \code{given}, the given variables keep their values and the
    others are drawn from their conditional law given them, by the
    inverse of the Rosenblatt transform (\code{\link{rosenblatt}}).
    The transform takes the variables in an order in which the given
    ones come first: the given variables in increasing order, then the
    others in increasing order.  With the variables of the model
    renumbered in that order (the tree and its parameters unchanged),
    \eqn{n f} uniforms are drawn with \code{runif()} from the current
    stream (\eqn{f} the number of variables to draw; the first \eqn{n}
    for the first of them, and so on), and each row of the matrix of
    given values and these uniforms goes through the inverse transform,
    which draws nothing more.  The result is determined by the seed and
    \code{RNGkind()}, whatever \code{n}: \code{blocksize} and
    \code{approx} (still checked) do not apply, and the rows are drawn
    in this session.  \code{given} is checked before anything is drawn.
    A vector or a matrix with no given variable (all \code{NA}) draws
    every variable by the inverse transform, a sample of the model
    other than that of \code{given = NULL}.  The inverse transform
    solves for each value by a root search, so a row costs far more
    than an unconditional draw.
  }
}
\value{
  A numeric matrix with \code{n} rows and \eqn{d} columns, column \eqn{j}
  holding variable \eqn{j}; each row is one observation, with standard
  uniform margins (with \code{given}, the given values in their
  columns).

  Before anything is drawn, a call that would take more memory at its
  peak than the system reports as available is refused with both sizes
  in the message: twice the result and 16 doubles a row of a block in
  this session, three results under a parallel plan or with
  \code{given} (whose uniforms are drawn into the result and
  transformed in place, block by block), as measured on calls of up to
  \eqn{10^7}{1e7} rows.  \code{\link{pnac}},
  \code{\link{dnac}}, \code{\link{rosenblatt}}, \code{\link{fitNAC}}
  and \code{\link{gofNAC}} (one fit per worker at once) refuse
  likewise.
}
\references{
  McNeil, A. J. (2008). Sampling nested Archimedean copulas.
  \emph{Journal of Statistical Computation and Simulation} \bold{78}(6),
  567--581.

  Hofert, M. (2011). Efficiently sampling nested Archimedean copulas.
  \emph{Computational Statistics & Data Analysis} \bold{55}(1), 57--70.

  Devroye, L. (2009). Random variate generation for exponentially and
  polynomially tilted stable distributions. \emph{ACM Transactions on
  Modeling and Computer Simulation} \bold{19}(4), 18.

  L'Ecuyer, P., Simard, R., Chen, E. J. and Kelton, W. D. (2002). An
  object-oriented random-number package with many long streams and
  substreams. \emph{Operations Research} \bold{50}(6), 1073--1075.
}
\seealso{
  \code{\link{nacModel}} to build a model, \code{\link{rosenblatt}} for
  the transform behind conditional sampling, \code{\link{pnac}} for its
  distribution function, \code{\link{theta2tau}} and
  \code{\link{tau2theta}}; \code{\link{rnacopula}} for two-level models by
  their parameters; \code{\link{retstable}}, \code{\link{rF01Joe}},
  \code{\link{rF01Frank}} for the inner laws on their own;
  \code{\link[parallel]{nextRNGStream}} for the streams of the blocks.
}
\examples{
## three levels: Kendall's tau 0.2 at the root, 0.5 and 0.8 below
th <- tau2theta("Gumbel", c(0.2, 0.5, 0.8))
m <- nacModel("Gumbel", th[1], 1,
              nacModel("Gumbel", th[2], 2, nacModel("Gumbel", th[3], 3:4)))
set.seed(1)
U <- rnac(1000, m)
round(cor(U, method = "kendall"), 2)

## strong dependence: still strictly inside (0, 1)
m2 <- nacModel("Clayton", tau2theta("Clayton", 0.3), 1,
               nacModel("Clayton", tau2theta("Clayton", 0.98), 2:3))
range(rnac(1000, m2))

## blocks of 1000 rows: the same matrix in this session and on workers,
## and the caller's stream six uniforms further on
set.seed(2)
X <- rnac(2500, m, blocksize = 1000)
after <- runif(1)
set.seed(2); invisible(runif(6))
identical(after, runif(1))
## variables 1, 3 and 4 given variable 2 at its 1 \% quantile
V <- rnac(1000, m, given = c("2" = 0.01))
summary(V[, c(1, 3, 4)])
## a fit's variables by name
fit <- fitNAC(diff(log(EuStockMarkets)), "Gumbel")
W <- rnac(1000, fit, given = c(DAX = 0.01))
apply(W, 2, median)

\donttest{
if (requireNamespace("future", quietly = TRUE)) {
  oplan <- future::plan("multisession", workers = 2)
  set.seed(2)
  Y <- rnac(2500, m, blocksize = 1000)
  future::plan(oplan)
  identical(X, Y)
}
}
}
\keyword{distribution}
\keyword{multivariate}
