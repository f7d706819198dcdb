## Goals of sampling: plain 10-dimensional models against rexp(n d), the
## exponentials alone, and the tree overhead: rnac() on one stream against
## the draws it makes (the three V's by the internal functions that rnac()
## calls and ten rexp(n)), for the 10-dimensional nested model of
## bench/SPEED.md (two root variables, two children of four).

goals_sample <- function(quick) {
  ns <- asNamespace("velmora")
  n <- if (quick) 2e5 else 1e6
  rounds <- if (quick) 3L else 7L
  flat <- lapply(fams, function(f) {
    m <- nacModel(f, tau2theta(f, if (f == "AMH") 0.2 else 0.5), 1:10)
    goal_case(sprintf("rnac(n, %s flat d = 10) against rexp(n d), n = %g", f, n),
              2.5, setup = function() list(m = m),
              call = function(e) { set.seed(1); rnac(n, e$m) },
              comparator = function(e) { set.seed(1); rexp(n * 10) },
              rounds = rounds)
  })
  thetas <- list(AMH = c(0.3, 0.6, 0.8), Clayton = c(1, 3, 5),
                 Frank = c(3, 6, 9), Gumbel = c(1.5, 2.5, 4),
                 Joe = c(1.5, 2.5, 4))
  tree <- lapply(fams, function(f) {
    th <- thetas[[f]]
    m <- nacModel(f, th[1], 1:2, list(nacModel(f, th[2], 3:6),
                                      nacModel(f, th[3], 7:10)))
    fam <- ns$nac_family_get(f)
    goal_case(sprintf("rnac(n, %s tree d = 10, blocksize = n) against its draws (thetas %s)",
                      f, paste(th, collapse = ", ")),
              1.15, setup = function() list(m = m),
              call = function(e) { set.seed(1); rnac(n, e$m, blocksize = n) },
              comparator = function(e) {
                set.seed(1)
                V0 <- ns$nac_rV0(fam, n, th[1])
                V1 <- ns$nac_rV01(fam, V0, th[1], th[2], 10000)
                V2 <- ns$nac_rV01(fam, V0, th[1], th[3], 10000)
                for (j in 1:10) rexp(n)
              },
              rounds = rounds)
  })
  c(flat, tree)
}
