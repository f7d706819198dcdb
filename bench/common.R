## Pieces shared by the benchmark scripts, sourced from their directory:
## the line that says where and when a report was made, and the trees on
## which densities and conditional distributions are timed.

## "Made by `bash bench/<cmd>` on <date> (<cpu>, R <version>, <cores>
## cores<extra>), in <minutes> minutes."
bench_made <- function(cmd, started, extra = "")
  sprintf("Made by `bash bench/%s` on %s (%s, R %s, %d cores%s), in %.1f minutes.",
          cmd, format(Sys.Date()), sub("^model name\\s*:\\s*", "",
          grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1]),
          getRversion(), parallel::detectCores(), extra,
          as.numeric(Sys.time() - started, units = "mins"))

fams <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")

## d10: three levels (two root variables, two children of two variables,
## each with a grandchild of two); d60: flat; d60n: three levels (four
## root variables, four children of six, each with two grandchildren of
## four); the taus of their levels, smaller for AMH.
trees <- list(
  d10 = function(f, th)
    nacModel(f, th[1], 1:2, list(nacModel(f, th[2], 3:4, nacModel(f, th[3], 5:6)),
                                 nacModel(f, th[2], 7:8, nacModel(f, th[3], 9:10)))),
  d60 = function(f, th) nacModel(f, th[1], 1:60),
  d60n = function(f, th)
    nacModel(f, th[1], 1:4, lapply(0:3, function(i) {
      b <- 4 + 14 * i
      nacModel(f, th[2], b + 1:6, list(nacModel(f, th[3], b + 7:10),
                                       nacModel(f, th[4], b + 11:14)))
    })))
taus <- list(d10 = c(0.3, 0.5, 0.7), d60 = 0.5, d60n = c(0.3, 0.5, 0.7, 0.7))
taus_amh <- list(d10 = c(0.1, 0.2, 0.3), d60 = 0.2, d60n = c(0.1, 0.2, 0.3, 0.3))

## The model of tree 'tree' in family f at its taus.
model_of <- function(tree, f)
  trees[[tree]](f, tau2theta(f, if (f == "AMH") taus_amh[[tree]] else taus[[tree]]))
