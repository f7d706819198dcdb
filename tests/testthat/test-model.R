# Model objects: construction, validation and printing.

test_that("a node keeps its family, theta, sorted variables and children", {
  ch <- nacModel("clayton", 3, c(4, 2))
  m <- nacModel("CLAYTON", 1, 1, ch)
  expect_s3_class(m, "nacModel")
  expect_identical(m$family, "Clayton")
  expect_identical(m$theta, 1)
  expect_identical(m$vars, 1L)
  expect_identical(m$children[[1]]$vars, c(2L, 4L))
  # a single child may be given without list()
  expect_identical(m, nacModel("Clayton", 1, 1, list(ch)))
  # a plain Archimedean copula: variables, no children
  expect_identical(nacModel("amh", 0, 1:3)$children, list())
})

test_that("the parameter ranges are those of the families' Laplace transforms", {
  ok <- list(c("AMH", 0), c("AMH", 0.999), c("Clayton", 1e-8), c("Frank", 700),
             c("Gumbel", 1), c("Joe", 1), c("Joe", 1e6))
  for (x in ok)
    expect_s3_class(nacModel(x[1], as.numeric(x[2]), 1), "nacModel")
})

family_msg <- paste("'family' must be one of \"AMH\", \"Clayton\", \"Frank\", \"Gumbel\", \"Joe\",",
                    "\"BB1\", \"BB6\", \"AMH-Gumbel\", \"Frank-Gumbel\"")
bb1_msg <- paste("'theta' must be a numeric vector c(theta, delta) with theta in (0, 1e+100]",
                 "and delta in [1, 1e+100] for the BB1 family")

bad_models <- list(
  list(quote(nacModel("Plackett", 2, 1)),
       family_msg),
  list(quote(nacModel(c("Clayton", "Frank"), 2, 1)),
       family_msg),
  list(quote(nacModel("AMH", 1, 1)),
       "'theta' must be a single number in [0, 1) for the AMH family"),
  list(quote(nacModel("Clayton", 0, 1)),
       "'theta' must be a single number in (0, 1e+300] for the Clayton family"),
  list(quote(nacModel("Frank", 701, 1)),
       "'theta' must be a single number in (0, 700] for the Frank family"),
  list(quote(nacModel("Gumbel", 0.9, 1)),
       "'theta' must be a single number in [1, 1e+300] for the Gumbel family"),
  list(quote(nacModel("Joe", Inf, 1)),
       "'theta' must be a single number in [1, 1e+300] for the Joe family"),
  list(quote(nacModel("Joe", NA, 1)),
       "'theta' must be a single number in [1, 1e+300] for the Joe family"),
  list(quote(nacModel("Joe", c(2, 3), 1)),
       "'theta' must be a single number in [1, 1e+300] for the Joe family"),
  list(quote(nacModel("Joe", "2", 1)),
       "'theta' must be a single number in [1, 1e+300] for the Joe family"),
  list(quote(nacModel("Joe", 2, 0)),
       "'vars' must be a vector of distinct positive whole numbers"),
  list(quote(nacModel("Joe", 2, c(1, 1))),
       "'vars' must be a vector of distinct positive whole numbers"),
  list(quote(nacModel("Joe", 2, 1.5)),
       "'vars' must be a vector of distinct positive whole numbers"),
  list(quote(nacModel("Joe", 2, "1")),
       "'vars' must be a vector of distinct positive whole numbers"),
  list(quote(nacModel("Joe", 2, 1, list(1))),
       "'children' must be a list of nacModel() objects"),
  list(quote(nacModel("Joe", 2, 1, list(nacModel("Gumbel", 3, 2)))),
       "'children' must be of the Joe family, as their parent (child 1 is Gumbel)"),
  list(quote(nacModel("Joe", 2, 1, list(nacModel("Joe", 3, 2), nacModel("Joe", 1.5, 3)))),
       "'children' must have theta >= the parent's theta 2 (child 2 has 1.5)"),
  list(quote(nacModel("Joe", 2)),
       "'vars' and 'children' must not both be empty"),
  list(quote(nacModel("Joe")), "argument \"theta\" is missing, with no default"),
  list(quote(nacModel(theta = 2)), "argument \"family\" is missing, with no default"),
  list(quote(nacModel("Joe", 2, 1:2, list(nacModel("Joe", 3, 2:3)))),
       "'vars' and 'children' must not share variables (variable 2 appears twice)"),
  list(quote(nacModel("BB1", 2, 1)), bb1_msg),
  list(quote(nacModel("BB1", c(2, 0.5), 1)), bb1_msg),
  list(quote(nacModel("BB1", c(0, 2), 1)), bb1_msg),
  list(quote(nacModel("BB1", c(2, NA), 1)), bb1_msg),
  list(quote(nacModel("BB1", c(2, 2, 2), 1)), bb1_msg),
  list(quote(nacModel("BB6", c(0.5, 2), 1)),
       paste("'theta' must be a numeric vector c(theta, delta) with theta in [1, 1e+100]",
             "and delta in [1, 1e+100] for the BB6 family")),
  list(quote(nacModel("AMH-Gumbel", c(1, 2), 1)),
       paste("'theta' must be a numeric vector c(theta, delta) with theta in [0, 1)",
             "and delta in [1, 1e+100] for the AMH-Gumbel family")),
  list(quote(nacModel("Frank-Gumbel", c(701, 2), 1)),
       paste("'theta' must be a numeric vector c(theta, delta) with theta in (0, 700]",
             "and delta in [1, 1e+100] for the Frank-Gumbel family")),
  # a child of an outer-power family shares theta and has delta at least
  # its parent's
  list(quote(nacModel("BB1", c(2, 1.5), 1, nacModel("BB1", c(3, 1.5), 2:3))),
       "'children' must have the parent's theta 2 and delta >= the parent's delta 1.5 (child 1 has theta 3, delta 1.5)"),
  list(quote(nacModel("BB6", c(2, 3), 1, list(nacModel("BB6", c(2, 4), 2:3),
                                               nacModel("BB6", c(2, 2.5), 4:5)))),
       "'children' must have the parent's theta 2 and delta >= the parent's delta 3 (child 2 has theta 2, delta 2.5)")
)

test_that("each invalid node is refused with a message naming the argument", {
  for (case in bad_models) {
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
    expect_identical(conditionCall(err), case[[1]], label = deparse(case[[1]]))
  }
})

test_that("a node of an outer-power family keeps theta and delta as one vector", {
  m <- nacModel("bb1", c(theta = 0.5, delta = 2), 1,
                list(nacModel("BB1", c(0.5, 2), 2:3), nacModel("BB1", c(0.5, 3), 4)))
  expect_identical(m$family, "BB1")
  expect_identical(m$theta, c(0.5, 2))
  expect_identical(m$children[[2]]$theta, c(0.5, 3))
  out <- capture.output(print(m))
  expect_identical(out, c(
    "Nested Archimedean copula: BB1 family, dimension 4",
    "  theta = 0.5, delta = 2 (tau = 0.6): variable 1",
    "    theta = 0.5, delta = 2 (tau = 0.6): variables 2, 3",
    "    theta = 0.5, delta = 3 (tau = 0.7333): variable 4"))
  # rnacopula() takes the one-parameter families only
  expect_error_no_draw(rnacopula(5, "BB1", c(1, 2), c(1, 3), 2),
                       "'family' must be one of \"AMH\", \"Clayton\", \"Frank\", \"Gumbel\", \"Joe\"")
})

test_that("a model used as a whole must hold the variables 1 to d", {
  m <- nacModel("Gumbel", 2, 1, nacModel("Gumbel", 3, 3:4))
  for (call in list(quote(rnac(5, m)), quote(pnac(c(0.5, 0.5, 0.5), m)))) {
    err <- tryCatch(eval(call), error = function(e) e)
    expect_identical(conditionMessage(err),
                     "'model' must have the variables 1 to 4 (variable 2 is missing)")
    expect_identical(conditionCall(err), call)
  }
  expect_error(rnac(5, list(family = "Gumbel")),
               "'model' must be a nacModel() or fitNAC() object", fixed = TRUE)
})

test_that("print() shows the tree with theta, tau and variables", {
  m <- nacModel("Clayton", 2 / 3, 1,
                list(nacModel("Clayton", 2, c(2, 5:7), nacModel("Clayton", 8, 3:4)),
                     nacModel("Clayton", 4, 8)))
  out <- capture.output(res <- print(m))
  expect_identical(res, m)
  expect_identical(out, c(
    "Nested Archimedean copula: Clayton family, dimension 8",
    "  theta = 0.6667 (tau = 0.25): variable 1",
    "    theta = 2 (tau = 0.5): variables 2, 5:7",
    "      theta = 8 (tau = 0.8): variables 3, 4",
    "    theta = 4 (tau = 0.6667): variable 8"))
  # a part of a model says so
  expect_match(capture.output(print(m$children[[1]]))[1],
               "dimension 6 (variables not 1 to d: a part of a model)", fixed = TRUE)
})

# Models changed after construction, or built by hand, against the message
# nacModel() gives for the same fault.
test_that("a model changed or built by hand is checked again before anything is drawn", {
  m <- nacModel("Gumbel", 2, 1, nacModel("Gumbel", 3, 2:3))
  broken <- list(
    list(within(unclass(m), theta <- 10),
         "'children' must have theta >= the parent's theta 10 (child 1 has 3)"),
    list(within(unclass(m), theta <- -1),
         "'theta' must be a single number in [1, 1e+300] for the Gumbel family"),
    list(within(unclass(m), theta <- NA),
         "'theta' must be a single number in [1, 1e+300] for the Gumbel family"),
    list(within(unclass(m), family <- "Foo"),
         family_msg),
    list(within(unclass(m), family <- "Clayton"),
         "'children' must be of the Clayton family, as their parent (child 1 is Gumbel)"),
    list(within(unclass(m), vars <- c(1, 2)),
         "'vars' and 'children' must not share variables (variable 2 appears twice)"),
    list(within(unclass(m), children[[1]]$theta <- NA),
         "'theta' must be a single number in [1, 1e+300] for the Gumbel family"),
    list(within(unclass(m), children <- list(1)),
         "'children' must be a list of nacModel() objects"))
  for (b in broken) {
    bad <- structure(b[[1]], class = "nacModel")
    for (call in list(quote(rnac(10, bad)), quote(rnac(50, bad, blocksize = 10)),
                      quote(pnac(c(0.5, 0.5, 0.5), bad)), quote(print(bad)))) {
      # nothing is printed before the refusal
      expect_output(expect_error_no_draw(eval(call), b[[2]]), NA)
      err <- tryCatch(eval(call), error = identity)
      expect_identical(conditionCall(err), call)
    }
  }
  joe <- nacModel("Joe", 2, 1, nacModel("Joe", 3, 2:3))
  joe$children[[1]]$theta <- 0.5
  expect_error_no_draw(rnac(5, joe),
                       "'theta' must be a single number in [1, 1e+300] for the Joe family")
  bb <- nacModel("BB6", c(2, 1.5), 1, nacModel("BB6", c(2, 2), 2:3))
  bb$children[[1]]$theta <- c(2, 1.2)
  expect_error_no_draw(rnac(5, bb),
                       "'children' must have the parent's theta 2 and delta >= the parent's delta 1.5 (child 1 has theta 2, delta 1.2)")
  bb$children[[1]]$theta <- 2
  expect_error_no_draw(pnac(c(0.5, 0.5, 0.5), bb),
                       paste("'theta' must be a numeric vector c(theta, delta) with theta in [1, 1e+100]",
                             "and delta in [1, 1e+100] for the BB6 family"))
})

test_that("variables reflected at a child node are the model's, and a variable reflected twice is refused", {
  m <- nacModel("Gumbel", 2, 1, nacModel("Gumbel", 3, 2:3))
  at_child <- m
  at_child$children[[1]]$reflect <- 2L
  r <- nacReflect(m, 2)
  expect_identical(capture.output(print(at_child)), capture.output(print(r)))
  expect_output(print(at_child), "Reflected (1 - U): variable 2", fixed = TRUE)
  expect_identical(pnac(c(0.3, 0.6, 0.8), at_child), pnac(c(0.3, 0.6, 0.8), r))
  expect_identical(with_seed(2, rnac(5, at_child)), with_seed(2, rnac(5, r)))
  twice <- list(r = within(unclass(r), reflect <- c(2L, 2L)),
                child = within(unclass(r), children[[1]]$reflect <- 2L))
  for (b in twice) {
    bad <- structure(b, class = "nacModel")
    for (call in list(quote(print(bad)), quote(rnac(10, bad)), quote(pnac(c(0.5, 0.5, 0.5), bad)),
                      quote(nacReflect(bad, 1)))) {
      expect_output(expect_error_no_draw(
        eval(call), "'model' must reflect each variable once (variable 2 is reflected twice)"), NA)
      expect_identical(conditionCall(tryCatch(eval(call), error = identity)), call)
    }
  }
})

test_that("a hand-built model with doubles and a family in any case is taken as nacModel() takes it", {
  hand <- structure(list(family = "gumbel", theta = 2, vars = c(3, 1),
                         children = list(structure(list(family = "GUMBEL", theta = 3,
                                                        vars = 2, children = list()),
                                                   class = "nacModel"))),
                    class = "nacModel")
  m <- nacModel("Gumbel", 2, c(1, 3), nacModel("Gumbel", 3, 2))
  expect_identical(with_seed(4, rnac(20, hand)), with_seed(4, rnac(20, m)))
  expect_identical(pnac(c(0.2, 0.5, 0.7), hand), pnac(c(0.2, 0.5, 0.7), m))
})

test_that("a tree of depth 1000 builds, samples, evaluates and prints", {
  d <- 1000L
  th <- 1 + seq_len(d) / 100
  m <- nacModel("Gumbel", th[d], d)
  for (k in (d - 1):1) m <- nacModel("Gumbel", th[k], k, m)
  set.seed(1)
  U <- rnac(20, m)
  expect_identical(dim(U), c(20L, d))
  expect_true(all(U > 0 & U < 1))
  u <- rep(1, d)
  u[c(1, d)] <- 0.4
  # the copula of variables 1 and d is that of the root
  expect_equal(pnac(u, m), pnac(c(0.4, 0.4), nacModel("Gumbel", th[1], 1:2)),
               tolerance = 1e-12)
  # the density's walks keep no recursion either: the pair of variables 1
  # and d has the root's bivariate density, the others at 1 adding nothing
  expect_equal(velmora:::nac_dlog(matrix(u, 1), m, c(TRUE, logical(d - 2), TRUE)),
               dnac(c(0.4, 0.4), nacModel("Gumbel", th[1], 1:2), log = TRUE),
               tolerance = 1e-10)
  out <- capture.output(print(m))
  expect_length(out, d + 1)
  expect_match(out[d + 1], "theta = 11 (tau = 0.9091): variable 1000", fixed = TRUE)
})
