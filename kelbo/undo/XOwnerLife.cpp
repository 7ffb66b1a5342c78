/*
 * Frees the life once its creator and all steps let go.
 */
#include "XOwnerLife.h"

void XOwnerLife::deref()
{
    if (--m_refs == 0)
        delete this;
}
