#ifndef GKBREPCUTTING_H
#define GKBREPCUTTING_H

// Runs a cutter on one B-rep and, when asked, deletes everything on the
// tool's positive side. The cut is not capped: the B-rep is left open along
// it. Neither the B-rep nor the cutter is owned.

class GkBrep;
class GkCutter;

class GkBrepCutting {
public:
    explicit GkBrepCutting(GkBrep* brep);

    long DoCut(GkCutter* cutter, double tolerance, int deletePositiveSide);

    GkBrep* GetBrep() const { return m_pBrep; }
    GkCutter* GetCutter() const { return m_pCutter; }

private:
    GkBrep* m_pBrep;
    GkCutter* m_pCutter;
};

#endif
