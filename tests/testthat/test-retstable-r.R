## retstable(): argument checks, and the dispatch onto retstable_c.

test_that("retstable() stops on each bad argument with a message naming it", {
  V0_type <- "'V0' must be a numeric vector of finite values >= 0"
  V0_dom <- V0_type
  alpha_msg <- "'alpha' must be a single number in (0, 1]"
  h_msg <- "'h' must be a single number in [0, Inf)"
  method_msg <- "'method' must be one of \"auto\", \"DR\", \"SR\""
  prod_msg <- "'V0' must be small enough that V0 * h^alpha is finite (element %s)"
  cases <- list(
    list(quote(retstable("1", 0.5)), V0_type),
    list(quote(retstable(TRUE, 0.5)), V0_type),
    list(quote(retstable(list(1), 0.5)), V0_type),
    list(quote(retstable(c(1, NA), 0.5)), V0_type),
    list(quote(retstable(c(1, NaN), 0.5)), V0_type),
    list(quote(retstable(c(1, -1), 0.5)), V0_dom),
    list(quote(retstable(c(1, Inf), 0.5)), V0_dom),
    list(quote(retstable(-Inf, 0.5)), V0_dom),
    list(quote(retstable(1, 0)), alpha_msg),
    list(quote(retstable(1, -0.5)), alpha_msg),
    list(quote(retstable(1, 1 + 1e-15)), alpha_msg),
    list(quote(retstable(1, NA_real_)), alpha_msg),
    list(quote(retstable(1, NaN)), alpha_msg),
    list(quote(retstable(1, c(0.5, 0.5))), alpha_msg),
    list(quote(retstable(1, numeric(0))), alpha_msg),
    list(quote(retstable(1, "0.5")), alpha_msg),
    list(quote(retstable(1, 0.5, h = -1)), h_msg),
    list(quote(retstable(1, 0.5, h = Inf)), h_msg),
    list(quote(retstable(1, 0.5, h = NA)), h_msg),
    list(quote(retstable(1, 0.5, h = c(1, 2))), h_msg),
    list(quote(retstable(1, 0.5, h = "1")), h_msg),
    list(quote(retstable(1, 0.5, method = "S")), method_msg),
    list(quote(retstable(1, 0.5, method = "SRX")), method_msg),
    list(quote(retstable(1, 0.5, method = "")), method_msg),
    list(quote(retstable(1, 0.5, method = NA_character_)), method_msg),
    list(quote(retstable(1, 0.5, method = c("SR", "DR"))), method_msg),
    list(quote(retstable(1, 0.5, method = 1)), method_msg),
    list(quote(retstable(c(1e-6, 1e308), 0.5, h = 1e10)), sprintf(prod_msg, "2 is 1e+308")),
    list(quote(retstable(1e300, 0.5, h = 1e300, method = "DR")), sprintf(prod_msg, "1 is 1e+300"))
  )
  for (cs in cases) {
    expect_identical(error_message(eval(cs[[1]])), cs[[2]],
                     label = deparse(cs[[1]]))
  }
  ## the error is reported in the call of retstable(), also one the native
  ## routine would raise
  cnd <- tryCatch(retstable(-1, 0.5), error = identity)
  expect_identical(conditionCall(cnd), quote(retstable(-1, 0.5)))
  cnd <- tryCatch(retstable(1, 5e-324, method = "DR"), error = identity)
  expect_identical(conditionCall(cnd), quote(retstable(1, 5e-324, method = "DR")))
})

test_that("a refused call draws nothing", {
  ref <- with_seed(5, NULL)
  for (bad in list(quote(retstable(c(2, -1), 0.5)),
                   quote(retstable(2, 1.5)),
                   quote(retstable(2, 0.5, h = -1)),
                   quote(retstable(2, 0.5, method = "XX")),
                   # the SR element would be drawn before DR refused the other
                   quote(retstable(c(1e-6, 1e308), 0.5, h = 1e10)))) {
    got <- with_seed(5, try(eval(bad), silent = TRUE))
    expect_identical(got$next_uniform, ref$next_uniform,
                     label = deparse(bad))
  }
})

test_that("\"SR\" and \"DR\" return exactly what retstable_c returns", {
  V0s <- list(c(0.5, 1, 3, 10, 100, 0), 1:4, numeric(0))
  for (V0 in V0s) for (alpha in c(0.3, 0.8, 1)) for (h in c(0, 0.5, 2))
    for (meth in c("SR", "DR")) {
      lab <- sprintf("V0 = %s, alpha = %g, h = %g, %s",
                     paste(V0, collapse = ","), alpha, h, meth)
      expect_identical(with_seed(11, retstable(V0, alpha, h, meth)),
                       with_seed(11, vcall("retstable_c", as.double(V0), h,
                                           alpha, meth)),
                       label = lab)
    }
  ## the method's name is matched ignoring case, in full
  expect_identical(with_seed(3, retstable(c(1, 7), 0.4, 1.5, "sr")),
                   with_seed(3, vcall("retstable_c", c(1, 7), 1.5, 0.4, "SR")))
})

## The documented "auto" draw: the SR elements (V0 h^alpha below the
## crossover) in one call in index order, then the DR elements in one call.
auto_by_hand <- function(V0, alpha, h) {
  sr <- h^alpha * V0 < velmora:::retstable_crossover
  if (all(sr))
    return(vcall("retstable_c", V0, h, alpha, "SR"))
  if (!any(sr))
    return(vcall("retstable_c", V0, h, alpha, "DR"))
  out <- numeric(length(V0))
  out[sr] <- vcall("retstable_c", V0[sr], h, alpha, "SR")
  out[!sr] <- vcall("retstable_c", V0[!sr], h, alpha, "DR")
  out
}

test_that("\"auto\" draws SR elements first, then DR elements", {
  x <- velmora:::retstable_crossover
  expect_true(is.double(x) && length(x) == 1L && x > 0 && is.finite(x))
  for (alpha in c(0.2, 0.7)) for (h in c(0.3, 1, 4)) {
    ## both sides of the crossover, interleaved, and the point mass at 0
    V0 <- x / h^alpha * c(30, 0.01, 1000, 0.5, 0, 2, 0.999, 1.001)
    got <- with_seed(7, retstable(V0, alpha, h))
    expect_identical(got, with_seed(7, auto_by_hand(V0, alpha, h)))
    ## the two-call composition draws differently from either single call
    expect_false(identical(got$value,
                           with_seed(7, retstable(V0, alpha, h, "DR"))$value))
    expect_identical(got, with_seed(7, retstable(V0, alpha, h, "auto")))
    expect_true(all(is.finite(got$value)) && all(got$value[V0 > 0] > 0))
    expect_identical(got$value[V0 == 0], 0)
  }
  ## an element exactly at the crossover takes DR (h = 1: V0 h^alpha = V0)
  V0 <- c(x, x / 2)
  expect_identical(with_seed(2, retstable(V0, 0.5)),
                   with_seed(2, auto_by_hand(V0, 0.5, 1)))
  set.seed(2); sr_part <- vcall("retstable_c", x / 2, 1, 0.5, "SR")
  dr_part <- vcall("retstable_c", x, 1, 0.5, "DR")
  expect_identical(with_seed(2, retstable(V0, 0.5))$value, c(dr_part, sr_part))
})

test_that("\"auto\" with all elements on one side is one call of that method", {
  x <- velmora:::retstable_crossover
  below <- x * c(0.9, 0.1, 0.5)
  above <- x * c(1, 10, 1e4)
  expect_identical(with_seed(4, retstable(below, 0.6)),
                   with_seed(4, vcall("retstable_c", below, 1, 0.6, "SR")))
  expect_identical(with_seed(4, retstable(above, 0.6)),
                   with_seed(4, vcall("retstable_c", above, 1, 0.6, "DR")))
  ## empty V0: the SR call (which loads and stores the state, drawing nothing)
  expect_identical(with_seed(4, retstable(numeric(0), 0.6)),
                   with_seed(4, vcall("retstable_c", numeric(0), 1, 0.6, "SR")))
  ## h = 0: every V0 h^alpha is 0, so SR throughout
  expect_identical(with_seed(4, retstable(above, 0.6, h = 0)),
                   with_seed(4, vcall("retstable_c", above, 0, 0.6, "SR")))
  ## alpha = 1: the point mass at V0, nothing drawn
  V0 <- c(0, x / 2, 3 * x)
  expect_identical(with_seed(4, retstable(V0, 1)),
                   list(value = V0, next_uniform = with_seed(4, NULL)$next_uniform))
})

test_that("\"auto\" is reproducible from the seed under other generators", {
  old <- RNGkind()
  on.exit(RNGkind(old[1], old[2], old[3]), add = TRUE)
  RNGkind("L'Ecuyer-CMRG", "Box-Muller", "Rejection")
  V0 <- velmora:::retstable_crossover * c(0.2, 5, 0.7, 50)
  a <- with_seed(9, retstable(V0, 0.35, 2))
  expect_identical(a, with_seed(9, retstable(V0, 0.35, 2)))
  expect_identical(a, with_seed(9, auto_by_hand(V0, 0.35, 2)))
  RNGkind("Mersenne-Twister", "Inversion", "Rejection")
  expect_false(identical(a$value, with_seed(9, retstable(V0, 0.35, 2))$value))
})
