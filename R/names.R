## Variable names: a fit knows its variables by the column names of its
## data, and a model made from a fit (nacReflect(), nacMargin()) keeps
## them as its field 'names'.  Every argument that names variables takes
## their numbers or their names, and data given with column names are
## matched to the model's variables by name where the model has names too.

## The names of the variables of a model or fit of dimension d, or NULL
## where it has none that tell its variables apart (none at all, a wrong
## number of them, empty, NA or repeated names).
nac_var_names <- function(model, d) {
  nm <- if (inherits(model, "nacFit")) colnames(model$tau) else model$names
  if (!is.character(nm) || length(nm) != d || anyNA(nm) || !all(nzchar(nm)) ||
      anyDuplicated(nm))
    return(NULL)
  nm
}

## check_model() of a model or fit, the model with the variable names of
## the fit (its data's column names) where it has them.
check_named_model <- function(model, name = "model", call = check_caller()) {
  m <- check_model(model, name, call)
  nm <- nac_var_names(model, nac_dim(m))
  m$names <- nm
  m
}

## The checked model or fit 'model' (with its variable names) and the
## checked variables 'vars' of it, as list(model, vars).
check_model_vars <- function(model, vars, call) {
  model <- check_named_model(model, call = call)
  check_given(vars, "vars", call)
  list(model = model,
       vars = nac_match_vars(vars, nac_dim(model), model$names, "vars", call))
}

## The variables that the strings nm name: by the model's variable names
## 'names' (or NULL), or a string of digits that is not a name by its
## number; NA for the others.
nac_name_index <- function(nm, names) {
  v <- match(nm, names)
  num <- is.na(v) & grepl("^[0-9]+$", nm)
  v[num] <- suppressWarnings(as.numeric(nm[num]))
  v
}

## The variables named by 'vars' (numbers from 1 to d, or names among
## 'names', or both) as integers, checked: distinct, and each one of the
## model's.
nac_match_vars <- function(vars, d, names, name, call) {
  what <- if (is.null(names)) "whole numbers" else "whole numbers or variable names"
  if (!(is.numeric(vars) || is.character(vars)) || anyNA(vars) ||
      (is.numeric(vars) && (any(!is.finite(vars)) || any(vars != floor(vars)))))
    check_fail(sprintf("'%s' must be a vector of distinct %s", name, what), call)
  if (is.character(vars)) {
    idx <- nac_name_index(vars, names)
    if (anyNA(idx)) {
      bad <- vars[is.na(idx)][1L]
      check_fail(if (is.null(names))
        sprintf("'%s' must be variable numbers from 1 to %d: the model has no variable names (\"%s\" is not a number)",
                name, d, bad)
        else sprintf("'%s' must be variables of the model, 1 to %d or their names (\"%s\" is neither)",
                     name, d, bad), call)
    }
    vars <- idx
  }
  if (anyDuplicated(vars))
    check_fail(sprintf("'%s' must be a vector of distinct %s", name, what), call)
  bad <- vars[vars < 1 | vars > d]
  if (length(bad))
    check_fail(sprintf("'%s' must be variables of the model, 1 to %d (%s is not)",
                       name, d, format(bad[1L])), call)
  as.integer(vars)
}

## The columns of the matrix x (the points or data of argument 'name')
## put in the order of the model's variables 'names', where both have
## names; where they are not the same names, in any order, x is refused.
## Where either has no names, x is returned as it is (matched by
## position).
nac_match_columns <- function(x, names, name, call) {
  cn <- colnames(x)
  if (is.null(names) || is.null(cn))
    return(x)
  if (identical(cn, names))
    return(x)
  j <- match(names, cn)
  if (anyNA(j) || anyDuplicated(cn) || length(cn) != length(names)) {
    k <- which(!(cn %in% names) | duplicated(cn))
    why <- if (length(k))
      sprintf("column %d (%s) is %s", k[1L], if (nzchar(cn[k[1L]])) cn[k[1L]] else "unnamed",
              if (cn[k[1L]] %in% names) "repeated" else "not one of them")
    else sprintf("variable %s has no column", names[is.na(j)][1L])
    check_fail(sprintf("'%s' must have the model's variable names as column names, in any order, or none: %s",
                       name, why), call)
  }
  x[, j, drop = FALSE]
}
