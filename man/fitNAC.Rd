\name{fitNAC}
\alias{fitNAC}
\alias{print.nacFit}
\alias{summary.nacFit}
\alias{print.summary.nacFit}
\title{Fit a Nested Archimedean Copula, on Kendall's Tau or by Maximum Likelihood}
\description{
  Finds the tree of a nested Archimedean copula and the parameter of
  each of its nodes from the matrix of pairwise Kendall's tau of the
  data, by joining the most concordant groups of variables first, and
  optionally estimates the parameters by maximum likelihood, for that
  tree or for a tree you give.  Several families may be tried at once,
  and the one whose fit is closest to the data kept.
}
\usage{
fitNAC(x, family, tol = NULL, method = c("tau", "ml"), model = NULL,
       reflect = TRUE)

\method{print}{nacFit}(x, digits = getOption("digits") - 3L, ...)

\method{summary}{nacFit}(object, ...)

\method{print}{summary.nacFit}(x, digits = max(3L, getOption("digits") - 4L), ...)
}
\arguments{
  \item{x}{for \code{fitNAC()}, the data: a numeric matrix or data frame
    of numeric columns, one column per variable, with at least 3 rows
    and 2 columns, without \code{NA} or \code{NaN} and without a
    constant column.  Raw data and their pseudo-observations
    (\code{\link{pobs}}) give the same fit.  For the methods, an object
    of class \code{"nacFit"} or \code{"summary.nacFit"}.}
  \item{family}{one or more of \code{"AMH"}, \code{"Clayton"},
    \code{"Frank"}, \code{"Gumbel"} and \code{"Joe"} (case is ignored).
    With \code{model} it may be left out; given, it must be the model's
    family.}
  \item{tol}{\code{NULL} (the default), to merge a group into its
    parent's node when their taus differ by at most three standard
    errors of that difference (see Details), or a tolerance on the scale
    of Kendall's tau within which a group joins its parent's node rather
    than becoming a child of it: a single number \eqn{\ge 0}{>= 0}.
    \code{tol = 2/sqrt(nrow(x))} gives the default of earlier versions.
    It must be \code{NULL} when \code{model} is given.}
  \item{method}{\code{"tau"} (the default) for the parameters from the
    average taus of the nodes, \code{"ml"} for the maximum of the
    likelihood of the pseudo-observations (see Details).}
  \item{model}{\code{NULL} (the default), to find the tree from the
    data, or a \code{\link{nacModel}} (or a fit) on the variables 1 to
    \eqn{d}{d}, the columns of \code{x}, whose tree and family are
    fitted; its parameters are the starting values of \code{method =
    "ml"}.  Every node must have two or more variables or children (with
    one, its parameter would not change the copula).  Its reflected
    variables (\code{\link{nacReflect}}) are kept.}
  \item{reflect}{\code{TRUE} (the default) to reflect variables where
    the data have clearly negative taus (see \sQuote{Negative
    dependence}); \code{FALSE} to fit the variables as they are.}
  \item{object}{an object of class \code{"nacFit"}.}
  \item{digits}{the number of significant digits to show.}
  \item{\dots}{not used.}
}
\details{
  \subsection{Negative dependence}{
    A nested Archimedean copula has no negative dependence, but the same
    model with some variables reflected (\eqn{U_j \to 1 - U_j}{U_j -> 1 - U_j},
    \code{\link{nacReflect}}) has it between the reflected variables and
    the others.  When the data's tau matrix has clearly negative entries
    (below \eqn{-z}{-z} standard errors of tau, \eqn{z}{z} the 1 per cent
    Bonferroni point over the pairs), \code{fitNAC()} chooses the signs
    \eqn{s_j = \pm 1}{s_j = +-1} that maximise
    \eqn{\sum_{i<j} s_i s_j \tau_{ij}}{sum over i < j of s_i s_j tau_ij}, a
    max-cut problem, by a local search from all signs positive and from
    the signs of the leading eigenvector of the tau matrix.  The variables
    of either sign, reflected, turn the same taus positive, but the two
    sets give different models (each is the survival copula of the
    other), so both are fitted on the data with those variables
    reflected, and the better is kept: by the Cramér--von Mises
    statistic of the model at the reflected data for \code{method =
    "tau"}, by the log-likelihood (which is that of the reflected model
    at the data) for \code{method = "ml"}.  The model returned has the
    chosen variables reflected; \code{print()} and \code{summary()} say
    which, and name the taus that stay clearly negative, which a warning
    also names.  Without reflection (\code{reflect = FALSE}) the warning
    names the negative taus, which the fit cannot come near.
  }
  \subsection{The tree}{
    In a nested Archimedean copula, Kendall's tau of two variables is
    that of the family at the parameter of the lowest node above both,
    and nesting makes nodes lower in the tree more concordant.  The tree
    is therefore built from the bottom (Okhrin, Okhrin and Schmid,
    2013): every variable starts as a group of its own; the two groups
    with the largest average tau, over all pairs of a variable of one and
    a variable of the other, are joined into a new node, and so on until
    one group is left.  The taus at which groups are joined never
    increase from one join to the next.

    When a group joined into a new node is a node itself, whose tau is
    close to the average tau of the join, the two are taken as one
    exchangeable group: its variables and children become the new node's
    own.  So an exchangeable group of variables becomes one node, however
    many variables it has, rather than a chain of nodes with nearly equal
    parameters.

    By default, close means within three standard errors of the
    difference of the two taus.  The difference of two averages of
    Kendall's taus is a U-statistic, and its standard error is estimated
    from the data by the jackknife, which takes the count of concordant
    less discordant pairs of each observation with all others for every
    pair of variables (\eqn{O(n \log^2 n)}{O(n log^2 n)} operations a
    pair): the rule so adapts to the sample size and to the strength of
    dependence, which a fixed tolerance does not.  Three standard errors
    rather than two, because the node joined first is the most
    concordant of its group, whose tau is so biased upwards: with two,
    exchangeable groups of six variables are split in about a quarter of
    samples of 5000.

    With \code{tol} given, close means within \code{tol} on the tau
    scale, where a given difference means the same for every family
    (\eqn{\theta}{theta} from 1 to 2 for Gumbel and from 0 to 2 for
    Clayton both span tau from 0 to 0.5).  With \code{tol = 0} every
    join makes a node and the tree is binary; with \code{tol} at least
    2 the fit is a single Archimedean copula of all variables.
    \code{2/sqrt(n)}, the former default, is three times the standard
    deviation \eqn{\sqrt{4/(9n)}}{sqrt(4/(9 n))} of a tau estimate under
    independence.

    A nested Archimedean copula has no negative dependence.  Where the
    tau of a pair of variables lies below \eqn{-z}{-z} standard errors,
    with \eqn{z}{z} the upper \eqn{0.01/m}{0.01/m} quantile of the normal
    law for \eqn{m}{m} pairs (so that independent data give the warning
    with probability at most 0.01), \code{fitNAC()} warns and names the
    most negative pairs.
  }
  \subsection{The parameters}{
    The tau of a node is the average tau over the pairs of variables
    whose lowest common node it is; its parameter is that of the family
    at this tau (\code{\link{tau2theta}}).  Where the average lies
    outside what the family can take, it is clamped first: to 0, the
    independence copula, for AMH, Gumbel and Joe, and to
    \eqn{10^{-4}}{1e-4} for Clayton and Frank, whose parameter must stay
    positive, when it is smaller (negative dependence, which none of
    the families has); to \eqn{1/3 - 10^{-4}}{1/3 - 1e-4} for AMH, whose
    tau stays below 1/3, to the tau at \eqn{\theta = 700}{theta = 700}
    for Frank (the largest parameter of a model) and to
    \eqn{1 - 10^{-4}}{1 - 1e-4} for the others, when it is larger.  A
    parent's parameter is never above a child's (the nesting condition
    of \code{\link{nacModel}}); the procedure keeps to it by itself, and
    should rounding break it the parent's parameter is lowered to the
    child's.  Both kinds of clamping are recorded in the result and
    shown by \code{print()} and \code{summary()}.
  }
  \subsection{Maximum likelihood}{
    With \code{method = "ml"} the parameters maximise the
    pseudo-log-likelihood \eqn{\sum_i \log c_\theta(U_i)}{sum_i log
    c_theta(U_i)} (Genest, Ghoudi and Rivest, 1995), \eqn{c_\theta}{c_theta}
    the copula's density (\code{\link{dnac}}) and \eqn{U_i}{U_i} the
    pseudo-observations (\code{\link{pobs}}), over the parameters of the
    tree: the tree found on Kendall's tau as above, or that of
    \code{model}.  The maximisation starts from the estimates on Kendall's
    tau (or from the parameters of \code{model}) and keeps to the
    family's range and to the nesting condition (no child's parameter
    below its parent's) through a parametrisation on the scale of
    Kendall's tau, which every family maps onto \eqn{[0,
    \tau_{top})}{[0, tau_top)} (\eqn{\tau_{top}}{tau_top} the largest tau
    of the family's models: 1, 1/3 for AMH, the tau at
    \eqn{\theta = 700}{theta = 700} for Frank):
    \deqn{\tau_{root} = \tau_{top}\, \mathrm{plogis}(\eta_0), \quad
      \tau_{child} = \tau_{parent} + (\tau_{top} - \tau_{parent})\,
      \mathrm{plogis}(\eta_c),}{tau_root = tau_top plogis(eta_0),
      tau_child = tau_parent + (tau_top - tau_parent) plogis(eta_c),}
    with each \eqn{\eta}{eta} in \eqn{[-20, 20]}{[-20, 20]}, by
    \code{\link{optim}}'s \code{"L-BFGS-B"}.  The same scale serves every
    family (whose ranges of \eqn{\theta}{theta} differ, bounded for AMH and
    not for Clayton), its increments have no units, and nesting is the
    order of the taus.  A fit of \eqn{d = 10}{d = 10} variables in five
    nodes to 2000 observations takes 3 to 5 seconds, in nine nodes 14 to
    21.  Where the maximisation stops at a boundary that is no maximum
    (the likelihood rising as a node moves off it, which the flat ends of
    \code{plogis()} can hide from the optimiser), it starts again from
    there with those nodes' taus half-way between their parent's and
    \eqn{\tau_{top}}{tau_top}, up to three times; like any local method
    it finds a local maximum.  It has converged when \code{optim()} says so or, where its line search
    stopped short (as it can where the likelihood is flat near a bound),
    when a Newton step from the estimate would gain less than
    \eqn{10^{-4}}{1e-4} in log-likelihood; otherwise a warning says that
    it has not.

    The standard errors (\code{\link[=vcov.nacFit]{vcov}}) are those of the
    observed information: minus the inverse of the Hessian of the
    log-likelihood in \eqn{\theta}{theta} at the estimate, by central
    differences with steps \eqn{10^{-4} \max(1, |\theta|)}{1e-4 max(1,
    |theta|)}.  They treat the pseudo-observations as if the margins were
    known, which they are not: the ranks estimate them, so the true
    standard errors are larger (Genest, Ghoudi and Rivest, 1995).  In 60
    samples of 500 from two-level models with taus 0.3 and 0.6, the
    standard deviation of the estimates was 0.8 to 1.1 times the mean
    standard error for Gumbel and Frank, and 1.2 (root) and 1.6 (child)
    times for Clayton, whose density is largest in the lower corner,
    where the ranks move the points most.  The tree
    being chosen from the same data is not accounted for either.

    A node whose estimate lies at the boundary of the parameter space,
    within 4 steps of its parent's parameter (a child merged into its
    parent) or of an end of the family's range (a root at independence,
    say), has no standard error (\code{NA} in \code{vcov()} and
    \code{confint()}, noted by \code{print()} and \code{summary()}):
    there the usual asymptotic law does not hold.  So has a node whose
    \eqn{\eta}{eta} ends at -20 or 20, where the maximisation stops: at
    20 the likelihood still rises as the node's tau goes to
    \eqn{\tau_{top}}{tau_top} and has no maximum (two equal columns, say),
    and for Clayton, Gumbel and Joe, whose \eqn{\theta}{theta} is then
    about \eqn{10^9}{1e9}, far inside their range, a warning says so.
    The other nodes'
    standard errors are then those of the model with the boundary nodes
    held there, a merged child moving with its parent.  Where the
    observed information is not positive definite, a warning says so and
    no standard error is given.

    With several families, each is fitted by maximum likelihood on the
    same tree and the one with the largest log-likelihood kept (the
    smallest AIC: every family has the same number of parameters,
    one per node); the table of their log-likelihoods and AICs is kept
    with it.
  }
  \subsection{Fits on Kendall's tau}{
    With \code{method = "tau"} the log-likelihood at the estimates is
    computed too, so that \code{\link[=logLik.nacFit]{logLik}} and
    \code{AIC()} compare fits of both methods.  Its standard errors come
    from the jackknife of the nodes' average taus (U-statistics, like the
    standard errors of the merge rule) carried to \eqn{\theta}{theta} by
    the delta method, \eqn{d\theta/d\tau = 1/\tau'(\theta)}{dtheta/dtau =
    1/tau'(theta)}: they need no model of the margins, since Kendall's tau
    depends on the ranks alone.  Nodes whose tau or parameter was clamped
    have none.
  }
  \subsection{Several families}{
    When \code{family} names several families with \code{method =
    "tau"}, each is fitted and the one
    with the smallest Cramér--von Mises statistic (see
    \code{\link{gofNAC}}) is kept; the statistics of all of them are kept
    with it.  \code{print()} and \code{summary()} show them in a table,
    with the number of nodes of each family whose average tau lay outside
    the family's range and was clamped into it, and the largest distance
    of a node's average tau to that range: a family that cannot reach
    the data's taus (AMH, whose tau is at most 1/3) may still have the
    smallest statistic.  No bootstrap is run for the choice.  Computing the
    statistic takes time in proportion to \eqn{n^2 d}{n^2 d} for
    \eqn{n} observations of \eqn{d} variables (for \eqn{d = 10}, about
    0.03 seconds at \eqn{n = 2000}, 0.7 seconds at \eqn{n = 10^4}{n =
    1e4} and two minutes at \eqn{n = 10^5}{n = 1e5}), which a single
    family does not need:
    then only the tau matrix is computed, in
    \eqn{O(n \log n)}{O(n log n)} time per pair of variables.
  }
}
\value{
  \code{fitNAC()} returns an object of class \code{"nacFit"}, a list
  with components
  \item{model}{the fitted copula, a \code{\link{nacModel}} object whose
    variables 1 to \eqn{d} are the columns of \code{x} in order;}
  \item{family}{the family of \code{model};}
  \item{tau}{the matrix of Kendall's tau of \code{x}
    (\code{\link{corKendall}}), its signs as in the data;}
  \item{reflect}{the variables reflected (an integer vector, empty for
    none), as in \code{model$reflect};}
  \item{reflect_choice}{where a set of variables to reflect was chosen,
    a data frame of the set and its complement (\code{reflected}) with
    the criterion of each (\code{statistic} or \code{logLik});
    otherwise \code{NULL};}
  \item{negative}{a two-column matrix of the pairs of variables whose tau
    stays clearly negative with the variables reflected (no rows for
    none);}
  \item{tol}{the tolerance given, or \code{NULL} for the merge by
    standard errors;}
  \item{n}{the number of observations;}
  \item{nodes}{a data frame with one row per node of \code{model} (its
    taus those of the variables with the reflected ones reflected), in
    the order in which \code{print()} shows them (a node, then its
    children's subtrees): \code{parent} (the row of the node's parent,
    0 for the root), \code{depth} (0 for the root), \code{vars} (a list
    of the node's own variables), \code{theta}, \code{tau} (the tau of
    the family at \code{theta}), \code{tau_data}, \code{tau_min},
    \code{tau_max} (the average, smallest and largest tau of the data
    over the pairs of variables whose lowest common node it is),
    \code{pairs} (their number), \code{range_clamped} (whether
    \code{tau_data} was clamped into the family's range) and
    \code{nesting_clamped} (whether \code{theta} was lowered to a
    child's);}
  \item{statistics}{when several families were fitted, their
    Cramér--von Mises statistics, named by family; otherwise
    \code{NULL};}
  \item{choice}{when several families were fitted, a data frame with
    one row per family: \code{statistic}, \code{clamped} (the number of
    nodes whose average tau was clamped into the family's range) and
    \code{distance} (the largest distance of a node's average tau to that
    range, 0 if none); otherwise \code{NULL};}
  \item{call}{the call;}
  \item{method}{\code{"tau"} or \code{"ml"};}
  \item{tree}{\code{"agglomeration"} or \code{"given"} (the tree of
    \code{model});}
  \item{loglik, df}{the log-likelihood at the estimate and the number of
    parameters (nodes);}
  \item{vcov}{the covariance matrix of the parameters (see Details),
    \code{NA} where there is none;}
  \item{optim}{for \code{method = "ml"}, how the maximisation ended:
    \code{converged} (\code{TRUE} or \code{FALSE}), what
    \code{\link{optim}} reported (\code{convergence}, \code{message} and
    \code{counts}) and \code{decrement}, the gain of log-likelihood that a
    Newton step from the estimate promises (over the nodes not at the
    boundary); otherwise \code{NULL};}
  \item{control}{the checked arguments of the fit (\code{family},
    \code{tol}, \code{method}, \code{model} and \code{reflect}), with
    which \code{\link{gofNAC}} fits its bootstrap samples.}
  With \code{method = "ml"} the table \code{nodes} holds the maximum
  likelihood estimates in \code{theta} and \code{tau}, has a column
  \code{boundary} (whether the estimate is at the boundary) in place of
  \code{range_clamped} and \code{nesting_clamped}, and \code{choice}
  (several families) has the columns \code{logLik} and \code{AIC}, while
  \code{statistics} is \code{NULL}.

  \code{summary()} returns an object of class \code{"summary.nacFit"},
  which prints the table of nodes: for each, its own variables (with
  the column names of \code{x}), its parameter, its standard error, its
  tau, and the average,
  smallest and largest tau of the data at the node, in one block at the
  console width (long lists of variables are wrapped).  The methods for
  \code{print()} return their argument invisibly.
}
\references{
  Okhrin, O., Okhrin, Y. and Schmid, W. (2013). On the structure and
  estimation of hierarchical Archimedean copulas. \emph{Journal of
  Econometrics} \bold{173}(2), 189--204.

  Genest, C., Ghoudi, K. and Rivest, L.-P. (1995). A semiparametric
  estimation procedure of dependence parameters in multivariate families
  of distributions. \emph{Biometrika} \bold{82}(3), 543--552.
}
\seealso{
  \code{\link{nacFit-methods}} for \code{coef()}, \code{vcov()},
  \code{logLik()}, \code{confint()} and \code{simulate()} of a fit,
  \code{\link{plot.nacFit}} for its tree, \code{\link{tauMatrix}};
  \code{\link{gofNAC}} to test the fit; \code{\link{corKendall}} and
  \code{\link{pobs}}; \code{\link{nacModel}} for the fitted object,
  \code{\link{rnac}} to sample from it and \code{\link{pnac}} for its
  distribution function; \code{\link{tau2theta}}.
}
\examples{
## a Gumbel copula with tau 0.2 between variable 1 and the others, 0.5
## among variables 2 to 5 and 0.75 within the pair 4, 5
m <- nacModel("Gumbel", 1.25, 1,
              nacModel("Gumbel", 2, 2:3, nacModel("Gumbel", 4, 4:5)))
set.seed(1)
U <- rnac(1000, m)
fit <- fitNAC(U, "Gumbel")
fit
summary(fit)

## the family closest to the data among three
fitNAC(U, c("Clayton", "Frank", "Gumbel"))$statistics

## maximum likelihood on the same tree, with standard errors
ml <- fitNAC(U, "Gumbel", method = "ml")
summary(ml)
AIC(fit, ml)

## maximum likelihood for a tree you give
fitNAC(U, model = nacModel("Gumbel", 1.5, 1, nacModel("Gumbel", 3, 2:5)),
       method = "ml")

## negative dependence: Examination and Education against Fertility and
## Agriculture in the swiss data; variables are reflected to fit it
sw <- fitNAC(swiss, "Gumbel")
sw
round(tauMatrix(sw) - sw$tau, 2)
}
\keyword{multivariate}
\keyword{models}
