#ifndef GKSOLVERFIXTURES_H
#define GKSOLVERFIXTURES_H

// A spatial tree over a square in the plane z = 0, shared by the global solver
// tests and benchmarks.

#include "GkTree.h"

#include <vector>

// The square [x0, x1] x [y0, y1] split in halves, x and y in turn, down to the
// given depth. The fixture owns the nodes; the tree only names the top one, as
// an evaluation cache does with its span trees.
struct SquareTree {
    SquareTree(double x0, double y0, double x1, double y1, int depth) : tree(static_cast<GkObject*>(nullptr))
    {
        nodes.reserve((size_t(1) << (depth + 1)) + 1);
        tree.SetTopNode(Build(nullptr, x0, y0, x1, y1, depth, 0));
    }
    GkTreeNode* Build(GkTreeNode* parent, double x0, double y0, double x1, double y1, int depth, int axis)
    {
        GkTreeNode n;
        n.m_sBox = GkExtent3d(GkVector3d(x0, y0, 0.0), GkVector3d(x1, y1, 0.0));
        nodes.push_back(n);
        GkTreeNode* node = &nodes.back();
        node->m_pOwnerTree = &tree;
        node->m_pParent = parent;
        if (depth > 0) {
            if (axis == 0) {
                double const m = (x0 + x1) / 2.0;
                node->m_pChild1 = Build(node, x0, y0, m, y1, depth - 1, 1);
                node->m_pChild2 = Build(node, m, y0, x1, y1, depth - 1, 1);
            } else {
                double const m = (y0 + y1) / 2.0;
                node->m_pChild1 = Build(node, x0, y0, x1, m, depth - 1, 0);
                node->m_pChild2 = Build(node, x0, m, x1, y1, depth - 1, 0);
            }
        }
        return node;
    }
    std::vector<GkTreeNode> nodes;
    GkTree tree;
};

#endif
