// A held payload's thrusters push the core ship. The force of each thruster, turned from
// the payload's frame into the core ship's, acts at the thruster's position:
//
//   F = inverse(R_root) R_p d_p F_max level,   r = root.Global2Local(payload.Local2Global(r_p))
//
// Forces on an attached vessel are not integrated, so they go to the root of the core
// ship's attachment tree (the core ship itself when it hangs from nothing), in its frame.
#include "base/vecmat.h"
#include "payload/payload_handler.h"

void PayloadHandler::TransferThrust() {
  const VESSEL* payload = PayloadVessel();
  if (!payload || !Core()) return;
  const DWORD thrusters = payload->GetThrusterCount();
  if (thrusters == 0) return;
  // The frames are worked out at the first thruster that pushes: a payload held with its
  // engines off (the usual case) costs only the look at its levels.
  const VESSEL* root = nullptr;
  MATRIX3 payloadToRoot{};
  for (DWORD i = 0; i < thrusters; ++i) {
    const THRUSTER_HANDLE th = payload->GetThrusterHandleByIndex(i);
    if (!th) continue;
    const double level = payload->GetThrusterLevel(th);
    if (level == 0.0) continue;
    const double maxThrust = payload->GetThrusterMax(th);
    if (maxThrust == 0.0) continue;
    if (!root) {
      root = oapiGetVesselInterface(vessel_tree::RootOf(core_));
      if (!root) return;
      MATRIX3 rootToGlobal, payloadToGlobal;
      root->GetRotationMatrix(rootToGlobal);
      payload->GetRotationMatrix(payloadToGlobal);
      payloadToRoot = vecmat::Multiply(vecmat::Inverse(rootToGlobal), payloadToGlobal);
    }
    VECTOR3 dirPayload, refPayload, refGlobal, refRoot;
    payload->GetThrusterDir(th, dirPayload);
    payload->GetThrusterRef(th, refPayload);
    payload->Local2Global(refPayload, refGlobal);
    root->Global2Local(refGlobal, refRoot);
    root->AddForce(vecmat::Multiply(payloadToRoot, dirPayload) * (maxThrust * level), refRoot);
  }
}
