# The library registers nine .Call routines and switches dynamic symbol
# lookup off, so nothing else in it can be reached from R.

call_table <- data.frame(
  name = c("sinc_c", "A__c", "polyn_eval", "rstable_c", "retstable_c",
           "rLog_vec_c", "rSibuya_vec_c", "rF01Frank_vec_c", "rF01Joe_vec_c"),
  nargs = c(1L, 3L, 2L, 2L, 4L, 3L, 2L, 5L, 3L),
  stringsAsFactors = FALSE
)

# The kernels' table, in its order.
kernel_table <- data.frame(
  name = c("ecopula", "concordances", "dens_log", "ros_cond", "ros_solve",
           "fam_eval", "ros_flat", "alloc_result", "put_column", "rstable_log",
           "amh_rU", "clayton_rU", "clayton_rcond", "clayton_rV01_small",
           "frank_rU", "gumbel_rU", "joe_rU", "outer_power_rU"),
  nargs = c(1L, 1L, 3L, 3L, 4L, 4L, 4L, 2L, 4L, 4L, 4L, 4L, 5L, 4L, 4L, 4L, 4L,
            4L),
  stringsAsFactors = FALSE
)

# Routines with external linkage that native code may call, but R may not.
native_only <- c("sinc_KV", "A_", "BdB0", "rstable0", "rstable", "rstable_vec",
                 "retstable_SR", "retstable_DR", "rLog", "rSibuya",
                 "rSibuya_sum", "rSibuya_vec", "rF01Joe", "rF01Joe_vec",
                 "rF01Frank", "rF01Frank_vec", "R_init_velmora")

test_that("exactly the nine routines are registered for .Call, in table order", {
  reg <- getDLLRegisteredRoutines("velmora")
  calls <- reg$.Call
  expect_identical(names(calls), call_table$name)
  expect_identical(unname(vapply(calls, function(r) r$name, "")), call_table$name)
  expect_identical(unname(vapply(calls, function(r) as.integer(r$numParameters), 1L)),
                   call_table$nargs)
  expect_length(reg$.C, 0)
  expect_length(reg$.Fortran, 0)
  expect_length(reg$.External, 0)
  expect_false(getLoadedDLLs()[["velmora"]][["dynamicLookup"]])
})

test_that("every registered routine is reached by name and returns doubles", {
  # counts of 0 keep the generators from drawing
  args <- list(
    sinc_c = list(0.5),
    A__c = list(0.5, 0.5, 0.5),
    polyn_eval = list(c(1, 2), 0.5),
    rstable_c = list(0L, 0.5),
    retstable_c = list(numeric(0), 1, 0.5, "SR"),
    rLog_vec_c = list(0L, 0.5, 0.5),
    rSibuya_vec_c = list(0L, 0.5),
    rF01Frank_vec_c = list(numeric(0), 1, 2, 1, 1L),
    rF01Joe_vec_c = list(numeric(0), 0.5, 1)
  )
  expect_identical(names(args), call_table$name)
  set.seed(1)
  for (nm in names(args)) {
    res <- do.call(vcall, c(list(nm), args[[nm]]))
    expect_type(res, "double")
  }
  expect_identical(vcall("sinc_c", 0), 1)
  expect_identical(vcall("polyn_eval", c(1, 2), 0.5), 2)
})

test_that("routines outside the table cannot be reached from R", {
  for (nm in native_only) {
    expect_false(is.loaded(nm, PACKAGE = "velmora"), label = nm)
    expect_error(getNativeSymbolInfo(nm, "velmora"), label = nm)
  }
  # Only called once it is known not to be found: calling a scalar routine
  # through .Call would hand it host objects instead of doubles.
  for (nm in c("rstable0", "rSibuya")) {
    if (!is.loaded(nm, PACKAGE = "velmora")) {
      expect_error(.Call(nm, 0.5, 1, PACKAGE = "velmora"),
                   sprintf("\"%s\" not available for .Call() for package \"velmora\"", nm),
                   fixed = TRUE)
    }
  }
})

test_that("a registered routine called with the wrong number of arguments is an R error", {
  for (i in seq_len(nrow(call_table))) {
    nm <- call_table$name[i]
    k <- call_table$nargs[i]
    for (wrong in c(k - 1L, k + 1L)) {
      expect_error(do.call(vcall, c(list(nm), as.list(rep(0.5, wrong)))),
                   sprintf("\\(%d\\).*%d.*'%s'", wrong, k, nm),
                   label = sprintf("%s with %d arguments", nm, wrong))
    }
  }
})

test_that("the copula layer's kernels are a library of their own with their own table", {
  reg <- getDLLRegisteredRoutines("velmorakernels")
  expect_identical(names(reg$.Call), kernel_table$name)
  expect_identical(unname(vapply(reg$.Call, function(r) as.integer(r$numParameters), 1L)),
                   kernel_table$nargs)
  expect_length(reg$.C, 0)
  expect_length(reg$.External, 0)
  expect_false(getLoadedDLLs()[["velmorakernels"]][["dynamicLookup"]])
  # the module's routines are not in the kernels' table, and the kernels'
  # are not in the module's
  expect_false(any(call_table$name %in% names(reg$.Call)))
  for (nm in kernel_table$name)
    expect_false(is.loaded(nm, PACKAGE = "velmora"), label = nm)
  for (nm in c("rstable0", "k_ecopula", "k_concordances", "k_dens_log", "k_ros_solve",
               "k_gumbel_rU", "nac_kfamily_get", "R_init_velmorakernels"))
    expect_false(is.loaded(nm, PACKAGE = "velmorakernels"), label = nm)
})
