\name{plot.nacModel}
\alias{plot.nacModel}
\alias{plot.nacFit}
\alias{as.dendrogram.nacModel}
\alias{as.dendrogram.nacFit}
\title{The Tree of a Nested Archimedean Copula as a Dendrogram}
\description{
  Draws the tree of a model or of a fit as a dendrogram: the variables
  are the leaves, and each node stands at the height of its Kendall's
  tau, so that the more concordant groups are joined lower down.
}
\usage{
\method{plot}{nacModel}(x, labels = NULL, main = NULL, ylab = "Kendall's tau", ...)

\method{plot}{nacFit}(x, labels = colnames(x$tau), main = NULL,
     ylab = "Kendall's tau", ...)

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
  \item{main, ylab}{the title (by default \dQuote{Nested <family>
    copula}) and the label of the vertical axis.}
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
}
\value{
  \code{as.dendrogram()}: an object of class \code{"dendrogram"}
  (\code{\link{dendrogram}}), whose leaves hold the variables' numbers
  (\code{\link{order.dendrogram}}) and their labels.  \code{plot()}
  returns it invisibly.
}
\seealso{
  \code{\link{nacModel}}, \code{\link{fitNAC}}, \code{\link{tauMatrix}},
  \code{\link{dendrogram}}.
}
\examples{
m <- nacModel("Gumbel", 1.25, 1, list(nacModel("Gumbel", 2, 2:3,
              nacModel("Gumbel", 4, 4:5)), nacModel("Gumbel", 3, 6:7)))
plot(m)

x <- diff(log(EuStockMarkets))
plot(fitNAC(x, "Gumbel", method = "ml"))
}
\keyword{hplot}
\keyword{multivariate}
