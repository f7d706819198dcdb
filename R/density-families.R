## The pieces of the five families that the densities (density.R) and the
## logarithm of the distribution function need, one list of closures per
## family, next to the family objects (families.R) whose generators,
## inverses and inner generators they complement.  The generic code reaches
## them only as nac_dens[[family]]$field.
##
## Given the variates V of the tree's nodes, the U_j are independent with
## P(U_j <= u | V) = exp(-V_n psi_n^{-1}(u)), n the node holding j; so a
## mixed derivative of C is prod_j |(psi_n^{-1})'(u_j)| times a moment
## E[prod_n b_n(V_n) exp(-V_n s_n)], which density.R peels from the leaves
## upwards.  The fields:
##
##   basis        "power" (continuous V: b_i(V) = V^i, Clayton and Gumbel)
##                or "factorial" (V on the whole numbers: b_i(V) = (V)_i =
##                V (V - 1) ... (V - i + 1), AMH, Frank and Joe), the basis
##                in which the polynomial messages between nodes have
##                non-negative coefficients.
##   psiInvD_log(u, theta)
##                log |(psi^{-1})'(u)| for u in (0, 1).
##   psi_log_lt(lt, theta)
##                log psi(exp(lt)) for lt in [-Inf, Inf].
##   root_log(theta, D)
##                a function of lt giving the length(lt) x (D + 1) matrix of
##                log E[b_i(V) exp(-V T)], i = 0..D, T = exp(lt), V of the
##                generator psi (its Laplace transform), theta not the
##                independence value (the family object's 'indep', where
##                V = 1, is handled by density.R).
##   inner_bell(theta_p, theta_c, D)
##                the inner law of a child: V_c given V_p = v has Laplace
##                transform exp(-v g(T)), g = psi_p^{-1} o psi_c, and
##                  E[b_i(V_c) e^{-V_c T} | V_p = v]
##                    = e^{-v g(T)} sum_m b_m(v) B_{i,m}(x_1, x_2, ...),
##                B_{i,m} the partial Bell polynomials, with x_j = |g^(j)(T)|
##                (power basis; Faa di Bruno's formula, the signs cancelling
##                since g' is completely monotone) or x_j = z^j G^(j)(z) / G(z),
##                z = e^{-T}, G the probability generating function of the
##                summands of V_c (factorial basis).  In every family
##                x_j = c_j a^j w, so that B_{i,m}(x) = a^i w^m B_{i,m}(c).
##                The value is list(lc = log c_j (j = 1..D), aw = a function
##                of lt giving list(la = log a, lw = log w)); theta_c >
##                theta_p.
##
## Writing alpha = theta_p / theta_c < 1, the constants of the power
## functions are c_j(alpha) = |d^j/dx^j x^alpha| at x = 1, that is
## alpha (1 - alpha) (2 - alpha) ... (j - 1 - alpha).
##
## References:
##   M. Hofert, M. Maechler and A. J. McNeil (2012), Likelihood inference for
##     Archimedean copulas in high dimensions under known margins, J.
##     Multivariate Anal. 110, 133-150.
##   L. Comtet (1974), Advanced Combinatorics, Reidel, Sect. 3.3 (partial
##     Bell polynomials).

## log c_j(alpha), j = 1..D, from alpha and 1 - alpha given separately (the
## latter from a difference of parameters, so that it keeps its accuracy
## where alpha is near 1).
dens_power_lc <- function(alpha, one_m_alpha, D) {
  if (D < 1L)
    return(numeric(0))
  ## log(l - alpha) for l = 1..D-1
  lf <- log(c(one_m_alpha, seq_len(max(D - 2L, 0L)) + 1 - alpha))[seq_len(D - 1L)]
  log(alpha) + cumsum(c(0, lf))
}

## log(-log(1 - p e^-t)) for t in [0, Inf], p = 1 - e^-theta: the Frank
## generator's logarithm times -theta, accurate where p e^-t underflows.
frank_lmL <- function(t, theta)
  by_cases(t, t > 30, function(t) logmlog1mexp(log1mexp(theta) - t),
           function(t) log(-frank_log1mpe(t, theta)))

## log(-log(1 - e^-t)) from lt = log t, for lt in [-Inf, Inf].
joe_lml1 <- function(lt)
  by_cases(lt, lt > log(700), function(lt) logmlog1mexp(-exp(lt)),
           function(lt) log(-log1mexp_lt(lt)))

nac_dens <- list(
  AMH = list(
    basis = "factorial",
    ## (1 - theta) / (u (1 - theta + theta u))
    psiInvD_log = function(u, theta)
      log1p(-theta) - log(u) - log((1 - theta) + theta * u),
    ## psi = (1 - theta) / (e^t - theta): -log(1 + expm1(t) / (1 - theta))
    ## for small t, log(1 - theta) - t - log(1 - theta e^-t) beyond
    psi_log_lt = function(lt, theta)
      by_cases(lt, lt < 0,
               function(lt) -log1p(expm1(exp(lt)) / (1 - theta)),
               function(lt) {
                 t <- exp(lt)
                 log1p(-theta) - t - log1p(-theta * exp(-t))
               }),
    ## V geometric on 1, 2, ...: G(z) = (1 - theta) z / (1 - theta z) and
    ## z^m G^(m)(z) = (1 - theta) m! theta^(m - 1) z^m / (1 - theta z)^(m + 1)
    root_log = function(theta, D) {
      psi_log <- nac_dens$AMH$psi_log_lt
      m <- seq_len(D)
      function(lt) {
        t <- exp(lt)
        l1 <- log((1 - theta) - theta * expm1(-t))     # log(1 - theta z)
        out <- matrix(0, length(lt), D + 1L)
        out[, 1L] <- psi_log(lt, theta)
        for (k in m)
          out[, k + 1L] <- log1p(-theta) + lfactorial(k) +
            (k - 1) * log(theta) - k * t - (k + 1) * l1
        out
      }
    },
    ## V_c given V_p = v: v summands 1 + a geometric number of failures,
    ## G(z) = q z / (1 - r z), r = (theta_c - theta_p) / (1 - theta_p):
    ## x_j = j! (r z)^(j - 1) / (1 - r z)^j, so c_j = j!,
    ## a = r z / (1 - r z), w = 1 / (r z)
    inner_bell = function(theta_p, theta_c, D) {
      lr <- log(theta_c - theta_p) - log1p(-theta_p)
      r <- exp(lr)
      list(lc = lfactorial(seq_len(D)),
           aw = function(lt) {
             t <- exp(lt)
             l1 <- log((1 - r) - r * expm1(-t))        # log(1 - r z)
             list(la = lr - t - l1, lw = t - lr)
           })
    }),

  Clayton = list(
    basis = "power",
    ## theta u^(-theta - 1)
    psiInvD_log = function(u, theta) log(theta) - (theta + 1) * log(u),
    ## psi = (1 + t)^(-1/theta)
    psi_log_lt = function(lt, theta) -log1pexp(lt) / theta,
    ## V ~ Gamma(1/theta): E[V^i e^{-VT}] = (1/theta)_i (1 + T)^(-1/theta - i),
    ## (x)_i the rising factorial
    root_log = function(theta, D) {
      lrise <- cumsum(c(0, log(1 / theta + seq_len(D) - 1)))
      function(lt) {
        l1 <- log1pexp(lt)
        out <- outer(-l1, 1 / theta + 0:D)
        out + rep(lrise, each = length(lt))
      }
    },
    ## g(T) = (1 + T)^alpha - 1: x_j = c_j(alpha) (1 + T)^(alpha - j)
    inner_bell = function(theta_p, theta_c, D) {
      alpha <- theta_p / theta_c
      list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
           aw = function(lt) {
             l1 <- log1pexp(lt)
             list(la = -l1, lw = alpha * l1)
           })
    }),

  Frank = list(
    basis = "factorial",
    ## theta / (e^(theta u) - 1)
    psiInvD_log = function(u, theta) log(theta) - logexpm1(theta * u),
    ## psi = -log(1 - p e^-t) / theta
    psi_log_lt = function(lt, theta) frank_lmL(exp(lt), theta) - log(theta),
    ## V logarithmic: G(z) = -log(1 - p z) / theta, and
    ## z^m G^(m)(z) = (m - 1)! / theta (p z / (1 - p z))^m for m >= 1
    root_log = function(theta, D) {
      lp <- log1mexp(theta)
      function(lt) {
        t <- exp(lt)
        lmL <- frank_lmL(t, theta)
        lrat <- lp - t + exp(lmL)                  # log(p z / (1 - p z))
        out <- matrix(0, length(lt), D + 1L)
        out[, 1L] <- lmL - log(theta)
        for (k in seq_len(D))
          out[, k + 1L] <- lgamma(k) - log(theta) + k * lrat
        out
      }
    },
    ## G(z) = (1 - (1 - p_c z)^alpha) / p_p; with y = p_c z,
    ## x_j = c_j(alpha) (y / (1 - y))^j (1 - y)^alpha / (1 - (1 - y)^alpha)
    inner_bell = function(theta_p, theta_c, D) {
      alpha <- theta_p / theta_c
      lpc <- log1mexp(theta_c)
      list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
           aw = function(lt) {
             t <- exp(lt)
             lmL <- frank_lmL(t, theta_c)          # log(-log(1 - y))
             L <- -exp(lmL)
             list(la = lpc - t - L,
                  lw = alpha * L - log1mexp_lt(log(alpha) + lmL))
           })
    }),

  Gumbel = list(
    basis = "power",
    ## theta (-log u)^(theta - 1) / u
    psiInvD_log = function(u, theta) {
      r <- log(theta) - log(u)
      if (theta != 1) r <- r + (theta - 1) * log(-log(u))
      r
    },
    ## psi = exp(-t^(1/theta))
    psi_log_lt = function(lt, theta) -exp(lt / theta),
    ## E[V^i e^{-VT}] = (-1)^i psi^(i)(T)
    ##   = e^{-T^a0} sum_m B_{i,m}(c(a0)) T^(a0 m - i),  a0 = 1/theta
    root_log = function(theta, D) {
      a0 <- 1 / theta
      lB <- dens_bell_log(dens_power_lc(a0, (theta - 1) / theta, D))
      function(lt) {
        n <- length(lt)
        out <- matrix(-exp(a0 * lt), n, D + 1L)
        for (i in seq_len(D)) {
          m <- seq_len(i)
          terms <- outer(a0 * lt, m) + rep(lB[i + 1L, m + 1L], each = n)
          out[, i + 1L] <- out[, i + 1L] + dens_lse_rows(terms) - i * lt
        }
        out
      }
    },
    ## g(T) = T^alpha: x_j = c_j(alpha) T^(alpha - j)
    inner_bell = function(theta_p, theta_c, D) {
      alpha <- theta_p / theta_c
      list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
           aw = function(lt) list(la = -lt, lw = alpha * lt))
    }),

  Joe = list(
    basis = "factorial",
    ## theta (1 - u)^(theta - 1) / (1 - (1 - u)^theta)
    psiInvD_log = function(u, theta) {
      l1 <- log1p(-u)
      log(theta) + (theta - 1) * l1 - log1mexp(-theta * l1)
    },
    ## psi = 1 - (1 - e^-t)^(1/theta)
    psi_log_lt = function(lt, theta) log1mexp_lt(joe_lml1(lt) - log(theta)),
    ## V Sibuya(a0), a0 = 1/theta: G(z) = 1 - (1 - z)^a0 and
    ## z^m G^(m)(z) = c_m(a0) (z / (1 - z))^m (1 - z)^a0 for m >= 1
    root_log = function(theta, D) {
      a0 <- 1 / theta
      lc <- dens_power_lc(a0, (theta - 1) / theta, D)
      psi_log <- nac_dens$Joe$psi_log_lt
      function(lt) {
        t <- exp(lt)
        l1 <- -exp(joe_lml1(lt))                   # log(1 - z)
        out <- matrix(0, length(lt), D + 1L)
        out[, 1L] <- psi_log(lt, theta)
        for (k in seq_len(D))
          out[, k + 1L] <- lc[k] + k * (-t - l1) + a0 * l1
        out
      }
    },
    ## summands Sibuya(alpha): G(z) = 1 - (1 - z)^alpha,
    ## x_j = c_j(alpha) (z / (1 - z))^j (1 - z)^alpha / (1 - (1 - z)^alpha)
    inner_bell = function(theta_p, theta_c, D) {
      alpha <- theta_p / theta_c
      list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
           aw = function(lt) {
             lml1 <- joe_lml1(lt)
             l1 <- -exp(lml1)
             list(la = -exp(lt) - l1,
                  lw = alpha * l1 - log1mexp_lt(log(alpha) + lml1))
           })
    }))
