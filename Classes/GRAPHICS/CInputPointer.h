/*
 * Adapts the engine's CInput to IPointerInput by forwarding each query and converting its integer
 * points to CPoint. It holds only a reference, so the CInput must outlive it.
 */
#pragma once

#include "APPLICATION/CInput.h"
#include "DISPLAY/IPointerInput.h"

namespace navarel {

// Gives display objects and the screen fit the engine's polled input state.
class CInputPointer : public IPointerInput {
public:
    explicit CInputPointer(CInput& input) : m_input(input) { }

    CPoint GetCursor() override
    {
        const platform::CIntPoint cursor = m_input.GetCursor();
        return CPoint(cursor.x, cursor.y);
    }
    CPoint GetClientCursor() override
    {
        const platform::CIntPoint cursor = m_input.GetClientCursor();
        return CPoint(cursor.x, cursor.y);
    }
    bool IsPressed(int key) override { return m_input.IsPressed(key); }
    bool IsDown(int key) override { return m_input.IsDown(key); }
    void SetScreenMapping(float scale, float offsetX, float offsetY) override
    {
        // The mapping is stored in CInput, so later cursor queries through either object see it.
        m_input.SetScreenMapping(scale, offsetX, offsetY);
    }

private:
    CInput& m_input;
};

}  // namespace navarel
