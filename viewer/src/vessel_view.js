// One vessel drawn in three.js: its meshes (those shown from outside), placed each frame by
// its pose relative to the reference vessel, its mesh groups moved by its animations, its
// beacons blinking, its materials' emissive colours as the trace has them (an arm's glow
// on a payload: red while it may not be grappled, green while it may), a plume on every
// firing thruster, and an arm's end-effector marker.
import * as THREE from 'three';
import { componentWorlds, groupComponents, groupTransform, pointLists } from './engine.js';
import { beaconLit, sceneIndexAt } from './tracks.js';

const MESHVIS_EXTERNAL = 0x01;
// A plume's length for a thruster at full thrust: grows with the cube root of the thrust
// (20 kN: 4 m, 300 N: 1 m), so that small attitude jets still show.
const plumeLength = (maxThrust) => 0.15 * Math.cbrt(Math.max(0, maxThrust));
// A full-turn animation wraps from 1 to 0; between two frames that far apart, no lerp.
const MAX_STATE_JUMP = 0.5;

const geometryCache = new Map();  // "mesh/group" -> BufferGeometry, shared by every vessel

function groupGeometry(meshes, meshIndex, groupIndex) {
  const key = `${meshIndex}/${groupIndex}`;
  if (!geometryCache.has(key)) {
    const g = meshes[meshIndex].groups[groupIndex];
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(g.p, 3));
    geometry.setAttribute('normal', new THREE.BufferAttribute(g.n, 3));
    geometry.setIndex(new THREE.BufferAttribute(g.i, 1));
    geometry.computeBoundingSphere();
    geometryCache.set(key, geometry);
  }
  return geometryCache.get(key);
}

function colour(c) { return new THREE.Color(c[0], c[1], c[2]); }

function makeMaterial(spec) {
  if (!spec) return new THREE.MeshPhongMaterial({ color: 0xffffff });
  const m = new THREE.MeshPhongMaterial({
    color: colour(spec.diffuse),
    specular: colour(spec.specular),
    shininess: Math.max(1, spec.power || 1),
    emissive: colour(spec.emissive),
  });
  if (spec.diffuse[3] < 1) {
    m.transparent = true;
    m.opacity = spec.diffuse[3];
  }
  m.userData.emissive = m.emissive.clone();
  return m;
}

function setAffine(object, a) {
  const m = a.m, o = a.o;
  object.matrix.set(m[0], m[1], m[2], o[0], m[3], m[4], m[5], o[1], m[6], m[7], m[8], o[2], 0, 0, 0, 1);
  object.matrixWorldNeedsUpdate = true;
}

let beaconTexture = null;
function beaconSprite() {
  if (!beaconTexture) {
    const c = document.createElement('canvas');
    c.width = c.height = 64;
    const g = c.getContext('2d');
    const grad = g.createRadialGradient(32, 32, 0, 32, 32, 32);
    grad.addColorStop(0, 'rgba(255,255,255,1)');
    grad.addColorStop(0.35, 'rgba(255,255,255,0.9)');
    grad.addColorStop(1, 'rgba(255,255,255,0)');
    g.fillStyle = grad;
    g.fillRect(0, 0, 64, 64);
    beaconTexture = new THREE.CanvasTexture(c);
  }
  return beaconTexture;
}

// What one scene of the vessel looks like in three.js; made when it is first shown.
class SceneObjects {
  constructor(scene, meshes) {
    this.scene = scene;
    this.root = new THREE.Group();
    this.groupObjects = [];  // [mesh index] -> Map(group index -> THREE.Mesh)
    this.materials = [];
    this.meshMaterials = [];  // [mesh index] -> its materials, in the mesh's order
    this.byMesh = groupComponents(scene.components);
    scene.meshes.forEach((entry, meshIndex) => {
      const shown = (entry.visibility & MESHVIS_EXTERNAL) !== 0 && entry.mesh >= 0;
      const groups = new Map();
      this.groupObjects[meshIndex] = groups;
      if (!shown) return;
      const mesh = meshes[entry.mesh];
      const holder = new THREE.Group();
      holder.position.set(entry.offset[0], entry.offset[1], entry.offset[2]);
      const materials = mesh.materials.map(makeMaterial);
      const fallback = makeMaterial(null);
      this.materials.push(...materials, fallback);
      this.meshMaterials[meshIndex] = materials;
      mesh.groups.forEach((g, groupIndex) => {
        if (g.i.length === 0) return;
        const object = new THREE.Mesh(groupGeometry(meshes, entry.mesh, groupIndex),
                                      g.material >= 0 && materials[g.material] ? materials[g.material] : fallback);
        object.matrixAutoUpdate = false;
        holder.add(object);
        groups.set(groupIndex, object);
      });
      this.root.add(holder);
    });
    this.beacons = scene.beacons.map((spec) => {
      const material = new THREE.PointsMaterial({
        size: 16, sizeAttenuation: false, map: beaconSprite(), transparent: true,
        depthWrite: false, color: 0xffffff,
      });
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', new THREE.Float32BufferAttribute([0, 0, 0], 3));
      const points = new THREE.Points(geometry, material);
      points.renderOrder = 2;
      this.root.add(points);
      return { spec, points };
    });
    this.plumes = (scene.thrusters || []).map((spec) => {
      const length = plumeLength(spec.max);
      const geometry = new THREE.ConeGeometry(Math.max(0.08, length * 0.18), 1, 16, 1, true);
      geometry.translate(0, -0.5, 0);  // the apex at the nozzle, the plume along -y
      const material = new THREE.MeshBasicMaterial({
        color: 0xffa040, transparent: true, opacity: 0.75, blending: THREE.AdditiveBlending,
        depthWrite: false, side: THREE.DoubleSide,
      });
      const plume = new THREE.Mesh(geometry, material);
      plume.position.set(spec.pos[0], spec.pos[1], spec.pos[2]);
      // The exhaust leaves against the force: the object's +y along the thrust direction.
      plume.quaternion.setFromUnitVectors(new THREE.Vector3(0, 1, 0),
                                          new THREE.Vector3(spec.dir[0], spec.dir[1], spec.dir[2]).normalize());
      plume.visible = false;
      plume.renderOrder = 4;
      this.root.add(plume);
      return { plume, length };
    });
    this.lastStates = null;
    this.lastEmissive = null;
  }

  // Each thruster's plume as long as its level asks (none while it is idle).
  setThrust(levels) {
    this.plumes.forEach(({ plume, length }, k) => {
      const level = Math.abs(levels[k] || 0);
      plume.visible = level > 1e-3;
      if (plume.visible) plume.scale.set(0.4 + 0.6 * level, length * level, 0.4 + 0.6 * level);
    });
  }

  // Moves the mesh groups to the animation states (only when they changed).
  animate(states) {
    const key = states.join(',');
    if (key === this.lastStates) return;
    this.lastStates = key;
    const worlds = componentWorlds(this.scene.components, this.scene.initial, states);
    for (const [meshIndex, groups] of this.byMesh) {
      const objects = this.groupObjects[meshIndex];
      if (!objects) continue;
      for (const [groupIndex, list] of groups) {
        const object = objects.get(groupIndex);
        if (object) setAffine(object, groupTransform(worlds, list));
      }
    }
  }

  // The materials' emissive colours as the trace has them: per mesh, r g b per material;
  // none (an older trace): as the mesh files have them.
  setEmissive(colours) {
    if (colours === this.lastEmissive) return;
    this.lastEmissive = colours;
    this.meshMaterials.forEach((materials, meshIndex) => {
      const list = colours && colours[meshIndex];
      (materials || []).forEach((m, k) => {
        if (list && list.length >= 3 * (k + 1)) m.emissive.setRGB(list[3 * k], list[3 * k + 1], list[3 * k + 2]);
        else m.emissive.copy(m.userData.emissive);
      });
    });
  }
}

export class VesselView {
  constructor(data, meshes, store) {
    this.data = data;
    this.slots = data.slots;
    this.store = store;
    this.name = data.name;
    this.meshes = meshes;
    this.root = new THREE.Group();
    this.root.name = data.name;
    this.sceneObjects = [];
    this.sceneIndex = -1;
    this.emissive = null;
    if (data.scenes.length === 0) this.root.add(this.placeholder());
    if (this.slots.grapple !== undefined) {
      this.effector = this.effectorMarker();
      this.root.add(this.effector);
    }
  }

  placeholder() {
    return new THREE.Mesh(new THREE.OctahedronGeometry(1), new THREE.MeshPhongMaterial({ color: 0x888888, wireframe: true }));
  }

  // The grapple point: a small ring across its direction and a line along it.
  effectorMarker() {
    const group = new THREE.Group();
    const ring = new THREE.Mesh(new THREE.TorusGeometry(0.12, 0.015, 8, 24),
                                new THREE.MeshBasicMaterial({ color: 0x40e0ff }));
    const line = new THREE.Line(new THREE.BufferGeometry().setFromPoints([new THREE.Vector3(0, 0, 0), new THREE.Vector3(0, 0, 0.5)]),
                                new THREE.LineBasicMaterial({ color: 0x40e0ff }));
    group.add(ring, line);
    group.renderOrder = 3;
    return group;
  }

  showScene(index) {
    if (index === this.sceneIndex) return;
    if (this.sceneIndex >= 0) this.root.remove(this.sceneObjects[this.sceneIndex].root);
    this.sceneIndex = index;
    if (index < 0) return;
    if (!this.sceneObjects[index]) this.sceneObjects[index] = new SceneObjects(this.data.scenes[index], this.meshes);
    const objects = this.sceneObjects[index];
    objects.lastEmissive = undefined;
    this.root.add(objects.root);
  }

  presentAt(i) { return this.store.value(i, this.slots.present) === 1; }

  // Places everything for the moment t, between frame i and i + 1.
  update(i, alpha, t) {
    const visible = this.presentAt(i);
    this.root.visible = visible;
    if (!visible) return;
    const s = this.store, slots = this.slots;
    const p = s.lerp(i, alpha, slots.pos, 3);
    this.root.position.set(p[0], p[1], p[2]);
    const q0 = s.lerp(i, 0, slots.quat, 4);
    const qa = new THREE.Quaternion(q0[0], q0[1], q0[2], q0[3]);
    if (alpha > 0 && i + 1 < s.count) {
      const q1 = s.lerp(i + 1, 0, slots.quat, 4);
      qa.slerp(new THREE.Quaternion(q1[0], q1[1], q1[2], q1[3]), alpha);
    }
    this.root.quaternion.copy(qa);
    this.showScene(sceneIndexAt(this.data.scenes, i));
    const objects = this.sceneObjects[this.sceneIndex];
    if (objects) {
      objects.animate(s.lerp(i, alpha, slots.anim[0], slots.anim[1], MAX_STATE_JUMP));
      this.updateBeacons(objects, i, t);
      objects.setEmissive(this.emissiveAt(i));
      objects.setThrust(s.lerp(i, 0, slots.thrusters[0], slots.thrusters[1]));
    }
    if (this.effector) this.updateEffector(i, alpha);
  }

  updateBeacons(objects, i, t) {
    const b = this.store.lerp(i, 0, this.slots.beacons[0], 7 * this.slots.beacons[1]);
    objects.beacons.forEach((beacon, k) => {
      const at = k * 7;
      const active = b[at] === 1;
      beacon.points.visible = active && beaconLit(beacon.spec, t);
      beacon.points.material.color.setRGB(b[at + 1], b[at + 2], b[at + 3]);
      beacon.points.position.set(b[at + 4], b[at + 5], b[at + 6]);
    });
  }

  grappleAt(i, alpha = 0) { return this.store.lerp(i, alpha, this.slots.grapple, 9); }

  updateEffector(i, alpha) {
    const g = this.grappleAt(i, alpha);
    this.effector.position.set(g[0], g[1], g[2]);
    const dir = new THREE.Vector3(g[3], g[4], g[5]).normalize();
    const up = new THREE.Vector3(g[6], g[7], g[8]).normalize();
    const side = new THREE.Vector3().crossVectors(up, dir).normalize();
    this.effector.quaternion.setFromRotationMatrix(new THREE.Matrix4().makeBasis(side, up, dir));
  }

  // The end effector's position in three.js's world, or null.
  effectorWorld() {
    if (!this.effector || !this.root.visible) return null;
    return this.effector.getWorldPosition(new THREE.Vector3());
  }

  // The traced camera at frame i (vessel frame): offset, direction and tilt, or null.
  cameraAt(i) {
    if (this.slots.camera === undefined) return null;
    const c = this.store.lerp(i, 0, this.slots.camera, 7);
    return { offset: c.slice(0, 3), dir: c.slice(3, 6), tilt: c[6] };
  }

  heldAt(i) { return this.data.held ? this.data.held.at(i) : undefined; }
  statusAt(i) { return this.data.status ? this.data.status.at(i) : undefined; }
  glowingAt(i) { return this.data.glowing ? this.data.glowing.at(i) : undefined; }
  emissiveAt(i) { return this.data.emissive ? this.data.emissive.at(i) : undefined; }

  // The engine's point lists at frame i (vessel frame), from the scene in force.
  enginePointLists(i) {
    const index = sceneIndexAt(this.data.scenes, i);
    if (index < 0) return [];
    const scene = this.data.scenes[index];
    const states = this.store.lerp(i, 0, this.slots.anim[0], this.slots.anim[1]);
    return pointLists(scene.components, componentWorlds(scene.components, scene.initial, states));
  }
}
