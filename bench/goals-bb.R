## Goals of sampling the outer-power families, each against its base
## family at the same dimension: rnac() of a plain copula of d = 3 and
## d = 10 variables and of the three-level tree d10 of common.R, the
## outer-power family's theta that of the base family at the root's tau
## split evenly on the scale of log(1 - tau) (as fitNAC()'s moment fit
## splits it) and each node's delta giving its tau; the base family at
## the taus themselves (a third of them for AMH).

goals_bb <- function(quick) {
  pairs <- c(BB1 = "Clayton", BB6 = "Joe", "Frank-Gumbel" = "Frank",
             "AMH-Gumbel" = "AMH")
  n <- if (quick) 2e4 else 1e5
  ## the nodes' parameters of the outer-power family f at the taus
  outer_pars <- function(f, taus) {
    tb <- 1 - sqrt(1 - taus[1])
    if (pairs[[f]] == "AMH") tb <- tb / 3
    theta <- tau2theta(pairs[[f]], tb)
    lapply((1 - theta2tau(pairs[[f]], theta)) / (1 - taus),
           function(d) c(theta, d))
  }
  ## a plain copula of d variables, and the tree d10, in family f
  shapes <- list(
    list(name = "d = 3", taus = 0.5, build = function(f, th) nacModel(f, th[[1]], 1:3)),
    ## the same copula as a root with a child of its parameters, which
    ## draws no more but is drawn by the construction (a plain Clayton
    ## copula by conditional inversion otherwise)
    list(name = "d = 3 by the construction", taus = c(0.5, 0.5),
         build = function(f, th) nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3))),
    list(name = "d = 10", taus = 0.5, build = function(f, th) nacModel(f, th[[1]], 1:10)),
    list(name = "d10 tree", taus = c(0.3, 0.5, 0.7),
         build = function(f, th)
           nacModel(f, th[[1]], 1:2,
                    list(nacModel(f, th[[2]], 3:4, nacModel(f, th[[3]], 5:6)),
                         nacModel(f, th[[2]], 7:8, nacModel(f, th[[3]], 9:10))))))
  cases <- list()
  for (f in names(pairs)) for (sh in shapes) local({
    if (sh$name == "d = 3 by the construction" && f != "BB1")
      return()
    b <- pairs[[f]]
    ## AMH's taus within its range, below 1/3
    base_taus <- if (b == "AMH") sh$taus / 3 else sh$taus
    mb <- sh$build(b, tau2theta(b, base_taus))
    mo <- sh$build(f, outer_pars(f, sh$taus))
    cases[[length(cases) + 1L]] <<- goal_case(
      sprintf("rnac(%g, %s) against %s, %s", n, f, b, sh$name), 1.5,
      setup = function() list(mb = mb, mo = mo),
      call = function(e) { set.seed(1); rnac(n, e$mo) },
      comparator = function(e) { set.seed(1); rnac(n, e$mb) },
      rounds = if (quick) 3L else 7L,
      note = if (b == "Clayton" && sh$name %in% c("d = 3", "d = 10"))
        "plain Clayton copulas are drawn by conditional inversion" else "")
  })
  cases
}
