\name{plot.nacModel}
\alias{plot.nacModel}
\alias{plot.nacFit}
\alias{as.dendrogram.nacModel}
\alias{as.dendrogram.nacFit}
\title{The Tree of a Nested Archimedean Copula as a Dendrogram, and Plots of a Fit}
\description{
  Draws the tree of a model or of a fit as a dendrogram: the variables
  are the leaves, and each node stands at the height of its Kendall's
  tau, so that the more concordant groups are joined lower down.  For a
  fit, also the Kendall plot and the probability plot of the Rosenblatt
  transform of its data, in the manner of \code{\link{plot.lm}}.
}
\usage{
\method{plot}{nacModel}(x, labels = NULL, main = NULL, ylab = "Kendall's tau", ...)

\method{plot}{nacFit}(x, which = 1L, data, labels = colnames(x$tau),
     main = NULL, ylab = "Kendall's tau",
     ask = prod(par("mfcol")) < length(which) && dev.interactive(), ...)

\method{as.dendrogram}{nacModel}(object, labels = NULL, ...)

\method{as.dendrogram}{nacFit}(object, labels = colnames(object$tau), ...)
}
\arguments{
  \item{x, object}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit (\code{\link{fitNAC}}).}
  \item{labels}{the labels of the leaves, one per variable in the order
    of the variables, or \code{NULL} for their numbers; for a fit, the
    column names of the data by default.  A reflected variable
    (\code{\link{nacReflect}}) is labelled \dQuote{1 - label}.}
  \item{which}{for a fit, the pictures to draw, distinct numbers from 1
    to 3: 1 the tree, 2 the Kendall plot, 3 the probability plot of the
    Rosenblatt transform (see Details).}
  \item{data}{for pictures 2 and 3, the data of the fit; where left out,
    the data of the fit's call, found as \code{\link{update}()} finds
    them (they must be the data the fit was made to).}
  \item{main, ylab}{the title (by default \dQuote{Nested <family>
    copula}, \dQuote{Kendall plot} and \dQuote{Rosenblatt transform})
    and the label of the tree's vertical axis.}
  \item{ask}{\code{TRUE} to ask before each new picture, as
    \code{\link{plot.lm}} does where they do not all fit the device.}
  \item{\dots}{for \code{plot()}, further arguments of
    \code{\link{plot.dendrogram}} (such as \code{nodePar}, or
    \code{horiz = TRUE} for the tree on its side, the axis of tau then
    horizontal); not used by \code{as.dendrogram()}.}
}
\details{
  A node's branches are its own variables and its children's subtrees,
  in the order of their smallest variables; a node with many variables
  has as many branches.  Its height is \eqn{1 - \tau}{1 - tau}, with
  \eqn{\tau}{tau} the family's Kendall's tau at the node's parameter, and
  the vertical axis is labelled in \eqn{\tau}{tau}: the leaves stand at
  \eqn{\tau = 1}{tau = 1}, and a root at independence at
  \eqn{\tau = 0}{tau = 0}.  Two variables are joined at the tau of their
  pair (\code{\link{tauMatrix}}).

  The Kendall plot (Genest and Boies, 2003, with the fitted copula in
  place of independence) sets the sorted values of the empirical copula
  of the data at its pseudo-observations against their expected order
  statistics under the fitted model, estimated from 39 samples of the
  model of the same size (of at most 2000 observations: a larger data
  set is thinned to every k-th row), drawn from a fixed seed so that the
  picture is the same every time and the session's random stream is
  left as it was; the grey band is the range of the samples.  The
  probability plot of the Rosenblatt transform sets the sorted values
  \eqn{Z_i = F_{\chi^2_d}(\sum_k \Phi^{-1}(E_{ik})^2)}{Z_i = pchisq(sum_k qnorm(E_ik)^2, d)}
  of the transform \eqn{E} of the pseudo-observations (those of
  \code{\link{gofNAC}(method = "rosenblatt")}) against
  \eqn{i / (n + 1)}{i / (n + 1)}, with the pointwise 95 \% band of
  uniform order statistics.  Under the model both lie near the diagonal;
  the bands take the parameters as known.
}
\value{
  \code{as.dendrogram()}: an object of class \code{"dendrogram"}
  (\code{\link{dendrogram}}), whose leaves hold the variables' numbers
  (\code{\link{order.dendrogram}}) and their labels.  \code{plot()}
  returns it invisibly (for a fit, where \code{which} draws the tree;
  otherwise \code{NULL}).
}
\references{
  Genest, C. and Boies, J.-C. (2003). Detecting dependence with Kendall
  plots. \emph{The American Statistician} \bold{57}(4), 275--284.
}
\seealso{
  \code{\link{nacModel}}, \code{\link{fitNAC}}, \code{\link{tauMatrix}},
  \code{\link{dendrogram}}; \code{\link{pairs.nacFit}} for the pairs of
  the data with the fitted pair copulas.
}
\examples{
m <- nacModel("Gumbel", 1.25, 1, list(nacModel("Gumbel", 2, 2:3,
              nacModel("Gumbel", 4, 4:5)), nacModel("Gumbel", 3, 6:7)))
plot(m)

x <- diff(log(EuStockMarkets))
fit <- fitNAC(x, "Gumbel", method = "ml")
plot(fit)
op <- par(mfrow = c(1, 2))
plot(fit, which = 2:3)
par(op)
}
\keyword{hplot}
\keyword{multivariate}
