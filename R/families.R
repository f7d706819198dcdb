## Archimedean families: the constructor of a family object and the
## registry of the families the copula layer knows.
##
## A family object holds everything the layer knows about one Archimedean
## family, as stats::family objects hold what glm() needs: constants and
## closures of theta (and of the parameters of a nested pair).  The layer
## (models, sampling, the distribution function, the conversions, fitting)
## calls through the object and never names a family.  Each family is made
## by nac_family() in its own file, R/family-<name>.R, which also holds the
## family's mathematics and its literature.
##
## For the next contributor: a family object must have these fields.
##
##   name          the family's name as printed ("Frank").
##   range         the parameter range: list(lower, lower_closed, upper,
##                 upper_closed, model_upper).  [lower, upper] (each end
##                 closed where its flag says) is where the generator is a
##                 Laplace-Stieltjes transform; model_upper (<= upper) is
##                 the largest theta of a model, below which every value the
##                 layer computes stays sound (Frank: 700, where the
##                 logarithmic root variates of order e^theta still fit a
##                 double; 1e300 where theta times the logarithms of
##                 variates and of u would otherwise overflow).  Models
##                 need theta in the range; the conversions accept theta =
##                 lower also where the range is open there (the
##                 independence limit of Clayton and Frank).
##   indep         the theta of the independence copula, where V = 1 and
##                 nothing is drawn for the root (NA where it is only a
##                 limit).
##   tau_max       the supremum of Kendall's tau over the range (1; 1/3 for
##                 AMH), and tau_max_text, as messages show it ("1/3").
##   psi(t, theta)         the generator at t >= 0 (a double, 0 or Inf).
##   psi_lt(lt, theta)     the generator at exp(lt), lt in [-Inf, Inf].
##   psi1m_lt(lt, theta)   1 - psi(exp(lt)), accurate where psi is near 1
##                         (the values of reflected variables).
##   psiInv_log(u, theta)  log psi^{-1}(u) for u in [0, 1] (Inf at 0, -Inf
##                         at 1).
##   inner_log(lt, theta_p, theta_c)
##                 log psi_p^{-1}(psi_c(exp(lt))), the inner generator of a
##                 parent theta_p and a child theta_c >= theta_p.
##   tau(theta)    Kendall's tau, for theta in [lower, upper] without NA.
##   iTau(tau)     theta for tau in [0, tau_max) without NA.
##   tail_lower(theta), tail_upper(theta)
##                 the tail-dependence coefficients, vectorised, keeping
##                 the NA and NaN of theta in place.
##   rV0(n, theta) n draws of the root's V for theta other than indep, as
##                 nac_V(lv, v): lv = log V, and v = V where the law is
##                 discrete (whole numbers that the native samplers take).
##   rV01(Vp, theta_p, theta_c, approx)
##                 one draw of a child's V given each of its parent's
##                 (Vp a nac_V), for theta_c > theta_p.
##   Uprep(V)      what rU() takes of a node's V, formed once per node.
##   rU(P, theta, reflected)
##                 the values of one variable of a node, P = Uprep(V):
##                 psi(E / V), or 1 - psi(E / V) where 'reflected', for n
##                 standard exponentials E that it draws (those of
##                 rexp(n)), n the number of elements of V.  The family's
##                 compiled kernel does it (src/kernels/family-<name>.cpp);
##                 a family that forms its exponentials otherwise (an
##                 outer-power family, as -log of uniforms) documents its
##                 order of draws.
##   fit_tau_range()
##                 the range of tau into which a fitted node's average tau
##                 is clamped before it is turned into theta.
## The fields of the derivatives, which the densities and other mixed
## derivatives of density.R and log C (pnac(log.p = TRUE)) take: given the
## variates V of the tree's nodes, the U_j are independent with
## P(U_j <= u | V) = exp(-V_n psi_n^{-1}(u)), n the node holding j, so a
## mixed derivative of C is prod_j |(psi_n^{-1})'(u_j)| times a moment
## E[prod_n b_n(V_n) exp(-V_n s_n)], peeled from the leaves upwards:
##   basis         "power" (continuous V: b_i(V) = V^i, Clayton and Gumbel)
##                 or "factorial" (V on the whole numbers: b_i(V) = (V)_i =
##                V (V - 1) ... (V - i + 1), AMH, Frank and Joe), the basis
##                in which the polynomial messages between nodes have
##                non-negative coefficients.
##   psiInvD_log(u, theta)
##                log |(psi^{-1})'(u)| for u in (0, 1).
##   psiInv1m_log(w, theta), psiInvD1m_log(w, theta)
##                log psi^{-1}(1 - w) and log |(psi^{-1})'(1 - w)| from
##                w in [0, 1], accurate where 1 - w rounds (the values of
##                reflected variables, at 1 - u).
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
## Optional fields, which the layer uses where a family has them:
##   par_names     the names of a node's parameters, c("theta") by default;
##                 a family of two parameters per node (c("theta",
##                 "delta")) takes them as one numeric vector 'theta' in
##                 every closure above and in models (node$theta), and
##                 the conversions (tau, tail_lower, tail_upper) take a
##                 matrix of one parameter vector per row as well.
##   ranges        one range (as 'range') per parameter, named by
##                 par_names; list(theta = range) by default.
##   nest_fail(theta_p, theta_c)
##                 NULL where a child's parameters theta_c nest in its
##                 parent's theta_p (the inner generator has a completely
##                 monotone derivative), otherwise list(need, has): the
##                 condition the child must meet and what it has, for the
##                 message of nacModel(); by default theta_c >= theta_p.
##                 Equal parameter vectors always nest, and the layer takes
##                 them as the same generator (V_c = V_p, no inner law).
##   coef_layout(parent)
##                 the free parameters of a tree (their number may differ
##                 from the nodes', as where a parameter is shared by every
##                 node) for fitting, given the parents of the nodes in
##                 preorder: see nac_coef_layout() in ml.R, which also holds
##                 the default of one parameter per node.
##   tau_fit(tau, parent, share = 0.5)
##                 the nodes' parameters (a list, preorder) from the nodes'
##                 Kendall's taus of a tree (tau of a child at least its
##                 parent's), for a family whose parameters tau does not
##                 determine (no iTau): a documented moment fit, which
##                 fitNAC(method = "tau") returns.  'share' in [0, 1] is
##                 the one direction that the taus leave free (for an
##                 outer-power family, the base's share of the root's
##                 tau); the choice by maximum likelihood takes it where
##                 the pseudo-likelihood is largest and starts from there.
##   kernel       the name of the family's compiled formulas in the kernels'
##                library (src/kernels/family-<name>.cpp: the fields of the
##                derivatives above, psi_lt and psi1m_lt, as scalar
##                functions), through which the densities, the Rosenblatt
##                transform and the likelihood evaluate their points; a
##                family without it is evaluated by its R fields.
##   psiInv(u, theta)
##                 psi^{-1}(u) on the natural scale, accurate (to a few
##                 units in the last place) wherever the result is a normal
##                 double; it may overflow to Inf or fall below the normal
##                 range.  pnac() sums these for a model without children
##                 and takes psi() of the sum, which saves the logarithms
##                 of psiInv_log; rows where the sum may have lost its
##                 accuracy go to the log scale.
##   rflat(d, theta)
##                 for a plain d-dimensional copula (a model without
##                 children) that the family can draw by an exact method
##                 other than the construction, such as conditional
##                 inversion: NULL where the construction is expected to
##                 cost less, and otherwise a function(n, vars, put) that
##                 draws n observations from R's streams in a documented
##                 order and hands column vars[k] to put(vars[k], x) for
##                 each k.  rnac() takes it, as Frank's inner samplers are
##                 taken, by expected cost.
##
##   radial_2      TRUE where every bivariate copula of the family is
##                 radially symmetric, its own survival copula (Frank's, the
##                 only such Archimedean family: Frank 1979): a bivariate
##                 fit then takes a candidate and its survival candidate as
##                 the same copula and fits it once.
##
##   base          the base family object of an outer-power family
##                 (nac_outer_power() in R/family-outer-power.R, which makes
##                 the outer power psi(t^(1/delta)) of any family object).
##
## The invariants every family keeps:
##   - values on the log scale wherever they can leave the double range: V
##     is carried as log V, T as log T, and psi, psi^{-1} and the inner
##     generator are written in forms that keep their relative accuracy over
##     the whole range of their arguments, up to model_upper;
##   - the nesting condition: for theta_p <= theta_c in the range the inner
##     generator has a completely monotone derivative, so that rV01 draws
##     from a proper law; a sampled U lies in (0, 1) at every theta of a
##     model;
##   - every draw comes from R's streams in a documented order, so that a
##     seed reproduces a sample.
## The tests a new family must pass: add it to nac_family_list() below.
## The family-wide tests then run on it (tests/testthat/test-families.R,
## and the loops over the registered families in the tests of sampling,
## the distribution function, the conversions and fitting): the generator
## against its inverse on the log scale and its inner generator against
## the composition, tau from the lower end of the range towards tau_max
## and its inverse, the tail coefficients against the limits of the
## copula, the Laplace transforms of the root's and a child's V against
## psi, U inside (0, 1) at the strongest dependence, samples of trees
## against pnac() with uniform margins, and fits that recover a tree.  Its
## own closed forms and reference values go into the family tables of
## test-pnac.R and test-tau.R.

## A family object from its fields (described above), checked for
## completeness.
nac_family <- function(...) {
  fam <- list(...)
  fields <- c("name", "range", "indep", "tau_max", "tau_max_text", "psi",
              "psi_lt", "psi1m_lt",
              "psiInv_log", "inner_log", "tau", "iTau", "tail_lower",
              "tail_upper", "rV0", "rV01", "Uprep", "rU", "basis",
              "psiInvD_log", "psiInv1m_log", "psiInvD1m_log", "psi_log_lt",
              "root_log", "inner_bell",
              "fit_tau_range")
  miss <- setdiff(fields, names(fam))
  if (length(miss))
    stop("a family object needs the fields ", paste(miss, collapse = ", "))
  range_fields <- c("lower", "lower_closed", "upper", "upper_closed",
                    "model_upper")
  if (!identical(sort(names(fam$range)), sort(range_fields)))
    stop("a family's range needs the fields ",
         paste(range_fields, collapse = ", "))
  if (is.null(fam$par_names))
    fam$par_names <- "theta"
  if (is.null(fam$ranges))
    fam$ranges <- list(theta = fam$range)
  if (is.null(fam$nest_fail))
    fam$nest_fail <- nest_fail_greater
  structure(fam, class = "nacFamily")
}

## The nesting condition of a one-parameter family: the child's theta at
## least its parent's.
nest_fail_greater <- function(theta_p, theta_c) {
  if (theta_c < theta_p)
    list(need = sprintf("theta >= the parent's theta %s", format(theta_p)),
         has = format(theta_c))
}

## The registered families, in the order they are listed to the user: the
## one-parameter families, then their outer powers
## (R/family-outer-power.R).
nac_family_list <- function()
  list(nac_family_amh, nac_family_clayton, nac_family_frank,
       nac_family_gumbel, nac_family_joe, nac_family_bb1, nac_family_bb6,
       nac_family_amh_gumbel, nac_family_frank_gumbel)

## The names of the registered families.
nac_family_names <- function()
  vapply(nac_family_list(), `[[`, "", "name")

## The family object named by 'family' (matched ignoring case), or NULL
## when it names none of the families.
nac_family_get <- function(family) {
  if (!is.character(family) || length(family) != 1L || is.na(family))
    return(NULL)
  fams <- nac_family_list()
  ## the canonical name, as the layer passes it, first
  for (f in fams) if (identical(f$name, family)) return(f)
  i <- match(tolower(family), tolower(vapply(fams, `[[`, "", "name")))
  if (is.na(i)) NULL else fams[[i]]
}

## The model's range of theta as an interval, e.g. "[1, Inf)", "(0, 700]".
nac_theta_text <- function(fam) nac_range_text(fam$range)

nac_range_text <- function(r) {
  up_closed <- r$model_upper < r$upper || r$upper_closed
  format_interval(r$lower, r$model_upper, !r$lower_closed, !up_closed)
}

## TRUE where theta lies in the model's range for the family (its first
## parameter's range).
nac_theta_ok <- function(fam, theta) nac_range_ok(fam$range, theta)

nac_range_ok <- function(r, theta) {
  lo <- if (r$lower_closed) theta >= r$lower else theta > r$lower
  hi <- if (r$model_upper < r$upper || r$upper_closed)
    theta <= r$model_upper else theta < r$upper
  !is.na(theta) & lo & hi
}

## The number of parameters of a node of the family.
nac_npar <- function(fam) length(fam$par_names)

## TRUE when 'par' is a numeric vector of the node's parameters, each in
## its model range.
nac_par_ok <- function(fam, par) {
  p <- nac_npar(fam)
  if (!is.numeric(par) || length(par) != p)
    return(FALSE)
  if (p == 1L)
    return(isTRUE(nac_theta_ok(fam, par)))
  all(vapply(seq_len(p), function(j) isTRUE(nac_range_ok(fam$ranges[[j]], par[j])),
             NA))
}

## What a node's parameter 'theta' must be, as the messages of models say
## it: "a single number in (0, 1e+300]", or for two parameters
## "a numeric vector c(theta, delta) with theta in .. and delta in ..".
nac_par_text <- function(fam) {
  if (nac_npar(fam) == 1L)
    return(paste("a single number in", nac_theta_text(fam)))
  sprintf("a numeric vector c(%s) with %s",
          paste(fam$par_names, collapse = ", "),
          paste(fam$par_names, "in", vapply(fam$ranges, nac_range_text, ""),
                collapse = " and "))
}

## The parameters of nodes (a list of parameter vectors) as the
## conversions take them: a vector for a one-parameter family, otherwise a
## matrix with a row per node and a column per parameter.
nac_par_rows <- function(fam, pars) {
  if (nac_npar(fam) == 1L)
    return(vapply(pars, function(p) p, 0))
  matrix(unlist(pars, use.names = FALSE), ncol = nac_npar(fam), byrow = TRUE,
         dimnames = list(NULL, fam$par_names))
}

## A node's parameters as print() shows them: "theta = 2", or
## "theta = 0.5, delta = 1.2".
nac_par_format <- function(fam, par, digits)
  paste(fam$par_names, "=", vapply(par, format, "", digits = digits),
        collapse = ", ")

## Tail-dependence coefficients shared by several families: none (0, with
## the NA and NaN of theta in place), and 2 - 2^(1/theta) for theta >= 1,
## without cancellation near theta = 1.
tail_none <- function(theta) theta * 0

tail_2m2pow <- function(theta) -2 * expm1(-log(2) * (theta - 1) / theta)
