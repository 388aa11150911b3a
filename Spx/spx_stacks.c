/*
 * Hands out zero-filled blocks and tracks them in singly linked lists, one per slot of a
 * workspace, so that N_enurbs can release whatever S_free did not. N_inurbs must come first, since
 * the other calls walk or extend the list heads it clears. The allocator hooks are shared by all
 * workspaces.
 */
#include "spx.h"

#include <stdlib.h>

static spx_calloc_fn s_calloc = 0;
static spx_free_fn s_free = 0;

/* Blocks are released through the hook set at that time, so change hooks only while no workspace
   holds blocks. */
void S_setalloc(spx_calloc_fn calloc_fn, spx_free_fn free_fn)
{
    s_calloc = calloc_fn;
    s_free = free_fn;
}

static void* my_calloc(unsigned long count, unsigned long size, void* pool)
{
    if (s_calloc)
        return s_calloc(count, size, pool);
    return calloc(count ? count : 1, size ? size : 1);
}

static void my_free(void* block, void* pool)
{
    if (!block)
        return;
    if (s_free)
        s_free(block, pool);
    else
        free(block);
}

/* Leaves pool as it is; the caller sets it before the first allocation if the hooks read it.
   Blocks still listed are forgotten, not freed. */
int N_inurbs(stacks* workspace)
{
    int i;
    if (!workspace)
        return 0;
    for (i = 0; i < SPX_STACK_SLOTS; ++i)
        workspace->lists[i] = 0;
    return 0;
}

int N_enurbs(stacks* workspace)
{
    int i;
    if (!workspace)
        return 0;
    for (i = 0; i < SPX_STACK_SLOTS; ++i) {
        while (workspace->lists[i]) {
            stacknode* node = workspace->lists[i];
            /* The link lies inside the allocation being freed, so it is read first. */
            workspace->lists[i] = node->next;
            my_free(node, workspace->pool);
        }
    }
    return 0;
}

/* A block and the node that lists it are one allocation, the node in front:
 * a workspace takes one allocation and one release per block, not two. The
 * block starts on the alignment the heap gives any block. */
#define MY_NODE_HEAD ((sizeof(stacknode) + 15u) / 16u * 16u)

void* S_alloc(stacks* workspace, int slot, unsigned long size)
{
    char* both;
    stacknode* node;
    if (!workspace || slot < 0 || slot >= SPX_STACK_SLOTS)
        return 0;
    /* Keeps the sum below from wrapping round to a tiny allocation. */
    if (size > (unsigned long)-1 - MY_NODE_HEAD)
        return 0;
    both = (char*)my_calloc(1, MY_NODE_HEAD + size, workspace->pool);
    if (!both)
        return 0;
    node = (stacknode*)both;
    node->block = both + MY_NODE_HEAD;
    node->next = workspace->lists[slot];
    workspace->lists[slot] = node;
    return node->block;
}

void S_free(stacks* workspace, int slot, void* block)
{
    stacknode** link;
    if (!workspace || !block || slot < 0 || slot >= SPX_STACK_SLOTS)
        return;
    /* Walking the links rather than the nodes lets the head be unlinked like any other node. */
    for (link = &workspace->lists[slot]; *link; link = &(*link)->next) {
        if ((*link)->block == block) {
            stacknode* node = *link;
            *link = node->next;
            my_free(node, workspace->pool);
            return;
        }
    }
}

long S_count(stacks const* workspace)
{
    long n = 0;
    int i;
    const stacknode* node;
    if (!workspace)
        return 0;
    for (i = 0; i < SPX_STACK_SLOTS; ++i)
        for (node = workspace->lists[i]; node; node = node->next)
            ++n;
    return n;
}
