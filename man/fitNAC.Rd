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
  optionally estimates the parameters by maximum likelihood, choosing the
  tree by AIC or BIC, or for a tree you give.  Several families may be
  tried at once; each is tried as it is and as its survival copula, and
  the best by likelihood is kept.
}
\usage{
fitNAC(x, family, tol = NULL, method = c("tau", "ml"), model = NULL,
       reflect = TRUE, survival = TRUE, criterion = c("AIC", "BIC"),
       margins = c("ranks", "known"))

\method{print}{nacFit}(x, digits = getOption("digits") - 3L, ...)

\method{summary}{nacFit}(object, ...)

\method{print}{summary.nacFit}(x, digits = max(3L, getOption("digits") - 4L), ...)
}
\arguments{
  \item{x}{for \code{fitNAC()}, the data: a numeric matrix or data frame
    of numeric columns, one column per variable, with at least 3 rows
    and 2 columns, without \code{NA} or \code{NaN} and without a
    constant column.  Raw data and their pseudo-observations
    (\code{\link{pobs}}) give the same fit (with \code{margins =
    "ranks"}).  For the methods, an object of class \code{"nacFit"} or
    \code{"summary.nacFit"}.}
  \item{family}{one or more of \code{"AMH"}, \code{"Clayton"},
    \code{"Frank"}, \code{"Gumbel"} and \code{"Joe"} and of the
    outer-power families \code{"BB1"}, \code{"BB6"}, \code{"AMH-Gumbel"}
    and \code{"Frank-Gumbel"} (\code{\link{nacModel}}; case is ignored).
    With \code{model} it may be left out, for the model's family; given,
    each of its families is fitted on the model's tree.}
  \item{tol}{\code{NULL} (the default), to merge a group into its
    parent's node when their taus differ by at most three standard
    errors of that difference (see Details), or a tolerance on the scale
    of Kendall's tau within which a group joins its parent's node rather
    than becoming a child of it: a single number \eqn{\ge 0}{>= 0}.
    \code{tol = 2/sqrt(nrow(x))} gives the default of earlier versions.
    It must be \code{NULL} when \code{model} is given.  With
    \code{method = "ml"}, a \code{tol} given fixes the tree to that of
    the agglomeration; by default the tree is chosen (see \sQuote{The
    choice}).}
  \item{method}{\code{"tau"} (the default) for the parameters from the
    average taus of the nodes, \code{"ml"} for the maximum of the
    likelihood of the pseudo-observations and the tree chosen by
    \code{criterion} (see Details).}
  \item{model}{\code{NULL} (the default), to find the tree from the
    data, or a \code{\link{nacModel}} (or a fit) on the variables 1 to
    \eqn{d}{d}, the columns of \code{x}, whose tree and family are
    fitted; its parameters are the starting values of \code{method =
    "ml"}.  Every node must have two or more variables or children (with
    one, its parameter would not change the copula).  Its reflected
    variables (\code{\link{nacReflect}}) are kept, and with
    \code{survival = TRUE} their complement (every other variable
    reflected) is tried too.}
  \item{reflect}{\code{TRUE} (the default) to reflect variables where
    the data have clearly negative taus (see \sQuote{Negative
    dependence}); \code{FALSE} to fit the variables as they are.}
  \item{survival}{\code{TRUE} (the default) to fit every family also as
    its survival copula (every variable reflected: \eqn{U \to 1 - U}{U
    -> 1 - U}), and every set of reflected variables also with its
    complement, keeping the better (see \sQuote{The choice});
    \code{FALSE} to fit each family as it is (with the variables of a
    \code{model} given reflected as there), as earlier versions did.}
  \item{criterion}{\code{"AIC"} (the default) or \code{"BIC"}: for
    \code{method = "ml"}, the criterion by which the tree, and with it
    the family and the reflected variables, are chosen (its penalty 2 or
    \eqn{\log n}{log n} per parameter; BIC splits exchangeable groups less
    often, see \sQuote{The tree}).  Not used by \code{method = "tau"},
    whose candidates all have the same tree.}
  \item{margins}{\code{"ranks"} (the default): the margins are unknown,
    and the data are replaced by their pseudo-observations
    (\code{\link{pobs}}) whatever their scale; \code{"known"}: the data
    are already on the copula scale, \eqn{U_{ij} = F_j(X_{ij})}{U_ij =
    F_j(X_ij)} for known (or parametrically fitted) margins \eqn{F_j},
    with every value in \eqn{(0, 1)}{(0, 1)}, and are used as they are;
    the standard errors of \code{method = "ml"} are then those of known
    margins (see \sQuote{Standard errors}).}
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
    reflected, and the better is kept, by the log-likelihood (that of the
    reflected model at the data; see \sQuote{The choice}); this is so
    with \code{survival = FALSE} too.  The model returned has the
    chosen variables reflected; \code{print()} and \code{summary()} say
    which, and name the taus that stay clearly negative, which a warning
    also names.  Without reflection (\code{reflect = FALSE}) the warning
    names the negative taus, which the fit cannot come near.
  }
  \subsection{The choice}{
    \code{fitNAC()} forms candidates and keeps the best:
    \itemize{
      \item every family of \code{family};
      \item the variables as they are (or as \code{model} reflects them,
        or reflected to make clearly negative taus positive, see
        \sQuote{Negative dependence}), and with \code{survival = TRUE}
        the complement of that set: with no variable reflected, every
        variable reflected, which is the family's survival copula (its
        lower and upper tails exchanged: a survival Gumbel copula has the
        lower tail dependence of a Clayton copula);
      \item the tree of the agglomeration (see \sQuote{The tree}) or of
        \code{model}, and for \code{method = "ml"} with \code{tol =
        NULL} the trees of its merge path as well.
    }
    Every candidate is first fitted on Kendall's tau, and its
    pseudo-log-likelihood at those estimates,
    \eqn{\sum_i \log c(U_i)}{sum_i log c(U_i)}, computed.  With
    \code{method = "tau"}, the candidate with the largest one is kept
    (the smallest AIC: the candidates share the tree, one parameter per
    node).  This replaces the Cramér--von Mises statistic of earlier
    versions: it costs one evaluation of the density, time proportional
    to \eqn{n d}{n d}, where the statistic needs the empirical copula, in
    time proportional to \eqn{n^2 d}{n^2 d}, twice with survival
    candidates; and the likelihood, which weighs the tails where a family
    and its survival copula differ, found the family of simulated data
    more often (AMH at 200 observations: 17 of 20 samples against 3).

    With \code{method = "ml"}, the candidates are ranked by the
    \code{criterion} (\eqn{-2 \log L + k p}{-2 log L + k p}, \eqn{p}
    the number of parameters, \eqn{k = 2}{k = 2} for AIC and
    \eqn{\log n}{log n} for BIC) at their tau estimates, which costs one
    evaluation of the density each, and only the best five are maximised
    (each from its tau estimates, or from the parameters of \code{model}
    for its own family and reflected variables), so that the cost stays that of five
    fits however many trees and families there are; the one with the
    smallest criterion at its maximum is kept.  On the data sets tried
    (\code{EuStockMarkets} returns, \code{swiss}, \code{mtcars} and ten
    others of base R) the best candidate by maximum likelihood was always
    among the five best at the tau estimates.

    The nodes' taus leave one direction of an outer-power family free
    (how the root's tau is split between the base family and the outer
    power, see \sQuote{The tree}).  Its moment fit, which splits evenly,
    can lie far below the family's maximum (on the \code{EuStockMarkets}
    returns the survival BB1 copula's log-likelihood is 1853 there
    against 1952 at its maximum), so for \code{method = "ml"} the split
    is chosen by the likelihood: for each outer-power family and each
    set of reflected variables, a golden-section search over the base's
    share of the root's \eqn{\log(1 - \tau)}{log(1 - tau)}, to 0.01,
    on the first tree (10 to 13 evaluations of the density), whose share
    every tree then takes.  The candidates keep the data's taus at their
    nodes, are ranked at these estimates (\code{logLik.tau}) and are
    maximised from them.  The added cost is bounded by about 13
    evaluations of the density per outer-power family and reflected set,
    whatever the number of trees.  With all nine families the automatic
    fit of the \code{EuStockMarkets} returns is the survival BB1 copula
    on the binary tree, AIC -3896.5, the best of the fits by hand
    (every family on the merge rule's and on the binary tree, as it is
    and reflected, each maximised), in about 8 seconds against about 1
    for the five one-parameter families (maximum likelihood of the
    outer-power families costs more: their densities are evaluated in
    R).  Candidates whose criteria
    agree to \eqn{10^{-9}}{1e-9} of their size are taken as the same
    copula (a bivariate Frank copula is its own survival copula), and the
    first is kept: the family as it is before its survival copula.

    \code{print()} and \code{summary()} show the table of candidates
    (\code{$candidates}), the chosen one first: family, variables
    reflected, tree and its number of nodes where they differ, the
    number of parameters (\code{df}) where an outer-power family is
    among the candidates and their numbers of parameters differ (families
    of one and of two parameters per node, or trees of different sizes),
    the
    log-likelihood and the AIC (for maximum likelihood: at the tau
    estimates, at the maximum where it was maximised, and the criterion
    there).  With one family, \code{survival = FALSE} and no variables
    to reflect there is one candidate and no table.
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
    pair of variables (\eqn{O(n \log n)}{O(n log n)} operations a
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

    With \code{method = "ml"} and \code{tol = NULL}, the tree is chosen
    by \code{criterion} among the trees of the merge path: the binary
    tree (every join a node, \code{tol = 0}), then one child after the
    other merged into its parent, the child whose average tau is nearest
    its parent's in jackknife standard errors of the difference (taken
    again after every merge, as the merge rule takes them), down to a
    single node; and the tree of the merge rule, where it is not among
    them.  These are the \eqn{d - 1}{d - 1} (or \eqn{d}{d}) trees
    between the finest and the coarsest the agglomeration gives.  The
    merge rule decides by the taus alone, which a likelihood of the whole
    copula can tell apart better: a binary tree whose nodes' taus are
    close (0.5 and 0.58) was merged by the rule in 10 of 20 samples of
    300, and found by AIC in all 20.  AIC, which weighs fit more than
    parsimony, also splits exchangeable groups that the rule keeps
    together: on samples of two- and three-level trees and of one node
    of six variables, eight of each in each family, the tree was found by
    AIC in about half of them, by BIC in 84 (300 observations) to 92 per
    cent (1000), by the merge rule in 91 to 97 per cent; the family in
    every one.  Where the tree itself is the question, BIC is the better
    criterion.  \code{method = "tau"} keeps the
    merge rule; to choose the tree by likelihood, fit by maximum
    likelihood (\code{method = "ml"}); to keep the merge rule's tree
    under maximum likelihood, give it: \code{fitNAC(x, model =
    fitNAC(x, family)$model, method = "ml")}.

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

    An outer-power family has two parameters per node, \code{theta}
    shared by the tree and \code{delta} rising from the root, which the
    nodes' taus do not determine.  Its fit on Kendall's tau is a moment
    fit: the nodes' taus (clamped as above, to the base family's lower
    end and to \eqn{1 - 10^{-4}}{1 - 1e-4}) are kept, and \code{theta}
    is taken from the root, whose tau is split evenly on the scale of
    \eqn{\log(1 - \tau)}{log(1 - tau)} between the base family and the
    outer power:
    \eqn{1 - \tau_\theta = \sqrt{1 - \tau_{root}}}{1 - tau_theta = sqrt(1 - tau_root)}
    (\eqn{\tau_\theta}{tau_theta} the base's tau at \code{theta}, kept
    in the base's range), and each node's \code{delta} gives its own tau,
    \eqn{\delta = (1 - \tau_\theta)/(1 - \tau)}{delta = (1 - tau_theta) / (1 - tau)}.
    Maximum likelihood, which is the fit to use for these families,
    starts from the same fit with the split that the likelihood prefers
    (see \sQuote{The choice}).
  }
  \subsection{Maximum likelihood}{
    With \code{method = "ml"} the parameters maximise the
    pseudo-log-likelihood \eqn{\sum_i \log c_\theta(U_i)}{sum_i log
    c_theta(U_i)} (Genest, Ghoudi and Rivest, 1995), \eqn{c_\theta}{c_theta}
    the copula's density (\code{\link{dnac}}) and \eqn{U_i}{U_i} the
    pseudo-observations (\code{\link{pobs}}; with \code{margins =
    "known"} the data), over the parameters of a tree: a tree of the
    agglomeration on Kendall's tau as above, or that of \code{model}.  The maximisation starts from the estimates on Kendall's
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
    \code{\link{optim}}'s \code{"L-BFGS-B"} with the gradient by central
    differences (two evaluations of the log-likelihood per node).  The same scale serves every
    family (whose ranges of \eqn{\theta}{theta} differ, bounded for AMH and
    not for Clayton), its increments have no units, and nesting is the
    order of the taus.  For an outer-power family the shared
    \code{theta} is on the scale of its base family's tau in the same
    way, and each node's \code{delta} on that of Gumbel's,
    \eqn{1 - 1/\delta}{1 - 1/delta}: \eqn{\delta_{root} = 1 +
    e^{\eta}}{delta_root = 1 + e^eta} and \eqn{\delta_{child} =
    \delta_{parent}(1 + e^{\eta_c})}{delta_child = delta_parent (1 +
    e^eta_c)}.  A fit of \eqn{d = 10}{d = 10} variables in five
    nodes to 2000 observations takes 0.7 to 2.3 seconds, in nine nodes 5 to
    12.  Where the maximisation stops at a boundary that is no maximum
    (the likelihood rising as a node moves off it, which the flat ends of
    \code{plogis()} can hide from the optimiser), it starts again from
    there with those nodes' taus half-way between their parent's and
    \eqn{\tau_{top}}{tau_top}, up to three times, and where its line
    search fails it starts once more from where it stopped; like any local method
    it finds a local maximum.  It has converged when \code{optim()} says so or, where its line search
    stopped short (as it can where the likelihood is flat near a bound),
    when a Newton step from the estimate would gain less than
    \eqn{10^{-4}}{1e-4} in log-likelihood; otherwise a warning says that
    it has not (of the candidates maximised, the warnings of the one kept
    are given).

    The standard errors are described below (\sQuote{Standard errors});
    the tree being chosen from the same data is not accounted for in
    them.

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

    With several families, several trees or survival candidates, the
    best few are maximised and the best by the criterion kept (see
    \sQuote{The choice}).  Every one-parameter family has one parameter
    per node, an outer-power family one more (its shared \code{theta}),
    which the criterion counts.
  }
  \subsection{Standard errors}{
    For \code{method = "ml"} with \code{margins = "ranks"} (the
    default), \code{\link[=vcov.nacFit]{vcov}()}, \code{confint()} and
    \code{summary()} give the standard errors of the pseudo-likelihood
    estimator, which account for the margins being estimated by the ranks
    (Genest, Ghoudi and Rivest, 1995): with \eqn{l(\theta; u) = \log
    c_\theta(u)}{l(theta; u) = log c_theta(u)}, its variance is
    \eqn{B^{-1} \Sigma B^{-1} / n}{B^-1 Sigma B^-1 / n}, \eqn{B} the
    information and \eqn{\Sigma}{Sigma} the covariance of the score plus
    the rank terms
    \deqn{W_j(u_j) = \int 1(u_j \le v_j)\, \frac{\partial^2 l}{\partial
      \theta\, \partial v_j}(\theta; v)\, dC(v),}{W_j(u_j) = integral of
      1(u_j <= v_j) d^2 l / d theta d v_j (theta; v) dC(v),}
    estimated at the data, \eqn{W_j(U_{ij})}{W_j(U_ij)} the mean over the
    observations \eqn{k}{k} with \eqn{U_{kj} \ge U_{ij}}{U_kj >= U_ij}
    of the mixed derivative at \eqn{U_k}{U_k} (a cumulative sum after
    one sort of each column).  The derivatives are central differences
    of the log-density, in \eqn{\theta}{theta} with the steps of the
    information and in \eqn{u_j}{u_j} with steps \eqn{10^{-4}
    \min(u_j, 1 - u_j)}{1e-4 min(u_j, 1 - u_j)}, which keep the points
    inside the cube.  On ranks these are larger than the known-margins
    errors, by a factor of about 1.4 for a bivariate Clayton copula at
    tau 0.5.  In 1000 samples each of bivariate Clayton, Frank and Gumbel
    copulas and of nested Gumbel and Clayton copulas of four variables,
    at 500 and 2000 observations, the 95 per cent intervals on ranks
    covered the truth in 93.7 to 96.1 per cent of samples, those of the
    known-margins errors (what fits gave before) in 78.8 to 94.4 per
    cent.  \code{print()} says which kind a fit has.

    With \code{margins = "known"} the data are taken as exact values on
    the copula scale and the standard errors are those of known margins:
    the inverse of the observed information, minus the Hessian of the
    log-likelihood in \eqn{\theta}{theta} at the estimate, by central
    differences with steps \eqn{10^{-4} \max(1, |\theta|)}{1e-4 max(1,
    |theta|)}.  A fit on Kendall's tau has the jackknife standard errors
    below, whatever the margins.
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
    have none.  For an outer-power family the moment fit's parameters are
    a function of the nodes' taus, whose Jacobian (by central
    differences) carries the jackknife covariance to them.
  }
  \subsection{Several families}{
    When \code{family} names several families with \code{method =
    "tau"}, each is fitted (as it is and as its survival copula) and the
    one with the largest log-likelihood at its estimates kept.  The table
    of candidates shows, where any family had to be clamped, the number
    of nodes whose average tau lay outside the family's range and was
    clamped into it, and the largest distance of a node's average tau to
    that range: a family that cannot reach the data's taus (AMH, whose
    tau is at most 1/3) may still come first.  No bootstrap is run for
    the choice; \code{\link{gofNAC}} tests the fit.
  }
  \subsection{Ties}{
    A copula describes continuous margins, and every method here assumes
    that the data have no ties.  \code{fitNAC()} warns, naming them, of
    the columns in which more than 10 \% of the pairs of observations
    are tied (a discrete variable with up to about ten values, such as
    \code{cyl}, \code{vs}, \code{am}, \code{gear} and \code{carb} of
    \code{mtcars}).  Tied values get the average of their ranks.  On
    Kendall's tau, the fit takes tau-b, which leaves the tied pairs out
    of the count, so the tree and the parameters are those of the
    untied pairs, and the standard errors ignore the ties.  By maximum
    likelihood, the tied pseudo-observations lie on a grid, where the
    copula density is not the likelihood of the data (that of a
    discrete variable is a sum of probabilities of rectangles): the
    estimates are biased, their standard errors and
    \code{\link{anova}} tests are not valid.  \code{\link{gofNAC}}
    compares the data with samples of the model, which have no ties, so
    its p-values are too small; \code{\link{pairs}} and
    \code{\link{plot}} show the ties as rows and columns of points.
    Ranks broken at random (\code{rank(x, ties.method = "random")})
    give a continuous sample, at the price of noise.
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
  \item{searched}{\code{TRUE} where the variables reflected come from the
    search for a set that makes clearly negative taus positive;}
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
    the family at \code{theta}; for an outer-power family the columns
    \code{theta} and \code{delta} come before it), \code{tau_data},
    \code{tau_min},
    \code{tau_max} (the average, smallest and largest tau of the data
    over the pairs of variables whose lowest common node it is),
    \code{pairs} (their number), \code{range_clamped} (whether
    \code{tau_data} was clamped into the family's range) and
    \code{nesting_clamped} (whether \code{theta}, or an outer-power
    family's \code{delta}, was lowered to a child's);}
  \item{candidates}{when there were several candidates, a data frame
    with one row per candidate, the chosen one first and the others by
    their criterion: \code{family}, \code{reflected} (a list of the
    variables reflected), \code{tree} (the tree as text, a node being
    its own variables and its children's subtrees in parentheses),
    \code{nodes} and \code{parameters}; for \code{method = "tau"} \code{logLik} and
    \code{AIC} at the tau estimates, \code{clamped} (the number of
    nodes whose average tau was clamped into the family's range) and
    \code{distance} (the largest distance of a node's average tau to
    that range, 0 if none); for \code{method = "ml"} \code{logLik.tau}
    (at the tau estimates), \code{logLik} (at the maximum, \code{NA}
    where the candidate was not maximised) and \code{AIC} or
    \code{BIC} at the maximum; otherwise \code{NULL};}
  \item{call}{the call, with its arguments named (\code{\link{match.call}}),
    so that \code{\link{update}()} refits with some of them changed;}
  \item{method}{\code{"tau"} or \code{"ml"};}
  \item{tree}{\code{"agglomeration"}, \code{"chosen"} (by the criterion
    among the trees of the merge path) or \code{"given"} (the tree of
    \code{model});}
  \item{margins}{\code{"ranks"} or \code{"known"};}
  \item{criterion}{for \code{method = "ml"}, \code{"AIC"} or
    \code{"BIC"}; otherwise \code{NULL};}
  \item{se_type}{the kind of standard errors: \code{"ranks"} (the
    pseudo-likelihood's), \code{"known"} (known margins) or
    \code{"jackknife"} (a fit on Kendall's tau);}
  \item{loglik, df}{the log-likelihood at the estimate and the number of
    parameters (nodes, and the shared \code{theta} of an outer-power
    family);}
  \item{vcov}{the covariance matrix of the parameters (see Details),
    \code{NA} where there is none;}
  \item{optim}{for \code{method = "ml"}, how the maximisation ended:
    \code{converged} (\code{TRUE} or \code{FALSE}), what
    \code{\link{optim}} reported (\code{convergence}, \code{message} and
    \code{counts}) and \code{decrement}, the gain of log-likelihood that a
    Newton step from the estimate promises (over the nodes not at the
    boundary); otherwise \code{NULL};}
  \item{control}{the checked arguments of the fit (\code{family},
    \code{tol}, \code{method}, \code{model}, \code{reflect},
    \code{survival}, \code{criterion} and \code{margins}), with
    which \code{\link{gofNAC}} fits its bootstrap samples.}
  With \code{method = "ml"} the table \code{nodes} holds the maximum
  likelihood estimates in \code{theta} and \code{tau}, has a column
  \code{boundary} (whether the estimate is at the boundary) in place of
  \code{range_clamped} and \code{nesting_clamped}.

  \code{summary()} returns an object of class \code{"summary.nacFit"},
  which prints the table of nodes: for each, its own variables (with
  the column names of \code{x}), its parameter, its standard error, its
  tau, and the average,
  smallest and largest tau of the data at the node, in one block at the
  console width (long lists of variables are wrapped); for an
  outer-power family the shared \code{theta} with its standard error on
  a line above the table, and each node's \code{delta} in it.  The methods for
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

## the best of three families, each as it is and as its survival copula
fitNAC(U, c("Clayton", "Frank", "Gumbel"))$candidates

## maximum likelihood, the tree chosen by AIC, with standard errors on
## ranks
ml <- fitNAC(U, "Gumbel", method = "ml")
summary(ml)
AIC(fit, ml)

## maximum likelihood for a tree you give, in two families
fitNAC(U, c("Gumbel", "Joe"),
       model = nacModel("Gumbel", 1.5, 1, nacModel("Gumbel", 3, 2:5)),
       method = "ml")

## both tails at once: BB1 by maximum likelihood, theta shared by the
## nodes and a delta for each
bb <- fitNAC(U, "BB1", method = "ml")
coef(bb)
AIC(ml, bb)
## data on the copula scale with known margins: the standard errors of
## known margins
vcov(fitNAC(U, "Gumbel", method = "ml", tol = 0.1, margins = "known"))

## negative dependence: Examination and Education against Fertility and
## Agriculture in the swiss data; variables are reflected to fit it
sw <- fitNAC(swiss, "Gumbel")
sw
round(tauMatrix(sw) - sw$tau, 2)

## another family for the same data and tree rule
update(fit, family = "Clayton")

## discrete columns: a warning that names them
fit_cars <- fitNAC(mtcars[, c("mpg", "disp", "hp", "cyl", "gear")], "Gumbel")
}
\keyword{multivariate}
\keyword{models}
