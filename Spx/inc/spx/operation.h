#ifndef SPX_OPERATION_H
#define SPX_OPERATION_H

/* An operation's scope on the calling thread. What the library keeps to
 * answer again within one operation (the factored interpolation systems a
 * skin's profiles or a grid's rows and columns share) is kept only while a
 * scope is live, and only for the outermost one: a scope opened inside
 * another joins it, and the outermost one's end forgets what was kept, so
 * the next operation works afresh, as it would alone. Outside any scope
 * nothing is kept. Every begin is matched by an end on the same thread. */

#ifdef __cplusplus
extern "C" {
#endif

void N_operation_begin(void);
void N_operation_end(void);

#ifdef __cplusplus
}

/* A scope for the life of the object. */
class spx_Operation {
public:
    spx_Operation() { N_operation_begin(); }
    ~spx_Operation() { N_operation_end(); }
    spx_Operation(const spx_Operation&) = delete;
    spx_Operation& operator=(const spx_Operation&) = delete;
};
#endif

#endif
