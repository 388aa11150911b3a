// The executive's share of the corner patches and the piecewise merge of the
// fillet B-rep into the model.

#include "GkFilletExecutive.h"

#include "GkEdge.h"
#include "gkos_error.h"

#undef GK_FILE
#define GK_FILE "GkFilletExecutive"

void GkFilletExecutive::ForgetTopoEdge(GkEdge* edge)
{
    unsigned long index = 0;
    while (edge && m_aTopoEdges.FindElement(edge, index))
        m_aTopoEdges.RemoveAt(index, 1);
}
