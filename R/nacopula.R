## Two-level nested Archimedean copulas by their parameters: a shorthand
## for rnac() on the model with d0 variables at a root with parameter
## theta0 and one child per element of theta1 with d[k] variables each
## (numbered in that order).

rnacopula <- function(n, family, theta0, theta1, d, d0 = 0) {
  call <- sys.call()
  n <- check_n(n, call = call)
  ## the one-parameter families, whose parameters are single numbers
  one <- Filter(function(f) nac_npar(nac_family_get(f)) == 1L,
                nac_family_names())
  family <- check_choice(family, "family", one, call = call)
  fam <- nac_family_get(family)
  check_given(theta0, "theta0", call)
  check_given(theta1, "theta1", call)
  check_given(d, "d", call)
  if (!is.numeric(theta0) || length(theta0) != 1L ||
      !isTRUE(nac_theta_ok(fam, theta0)))
    check_fail(sprintf("'theta0' must be a single number in %s for the %s family",
                       nac_theta_text(fam), family), call)
  if (!is.numeric(theta1) || !length(theta1) ||
      !all(nac_theta_ok(fam, theta1)))
    check_fail(sprintf("'theta1' must be a numeric vector with values in %s for the %s family",
                       nac_theta_text(fam), family), call)
  if (any(theta1 < theta0))
    check_fail("'theta1' must have values >= 'theta0' (the children must be at least as dependent as the root)",
               call)
  if (!is.numeric(d) || !length(d) || anyNA(d) || any(!is.finite(d)) ||
      any(d < 1) || any(d != floor(d)))
    check_fail("'d' must be a vector of positive whole numbers", call)
  if (length(d) != length(theta1))
    check_fail("'d' must have as many elements as 'theta1'", call)
  d0 <- check_count(d0, "d0", call = call)
  ends <- d0 + cumsum(d)
  children <- lapply(seq_along(d), function(k)
    nacModel(family, theta1[k], seq.int(ends[k] - d[k] + 1, ends[k])))
  model <- nacModel(family, theta0, seq_len(d0), children)
  dim <- nac_dim(model)
  check_peak(function(k) nac_peak_rnac(k, dim), n, "n",
             function(k) sprintf("be at most %s for a model of dimension %d", k, dim),
             8 * as.double(n) * dim, call)
  rnac_stream(n, model, 10000)
}
