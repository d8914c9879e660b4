// The 3-D part of a player: three.js's renderer and scene, one VesselView per vessel of the
// run, the free camera (orbit controls, following the arm's end effector on request) and
// the arm's own cameras. The viewer page's player builds on it, and so does the live page's
// scene (live_scene.js); each places the vessels at its own frame and time.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { VesselView } from './vessel_view.js';

export const PILOT_FOV = 40;  // degrees, vertical: the simulator's cockpit view

export class SceneView {
  constructor(run, canvas) {
    this.follow = false;
    this.cameraMode = 'free';
    this.frame = 0;
    this.dirty = true;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0x05070b);
    this.scene.add(new THREE.HemisphereLight(0xc8d4ff, 0x302820, 1.2));
    const sun = new THREE.DirectionalLight(0xffffff, 2.2);
    sun.position.set(40, 80, 30);
    this.scene.add(sun);

    // The simulation's frames are left-handed, three.js's right-handed: one mirror of the
    // whole scene turns the first into the second (three.js keeps the faces' sense under it).
    // Inside it the view's frame: the reference vessel's (identity) or an orbit frame.
    this.space = new THREE.Group();
    this.space.scale.set(1, 1, -1);
    this.scene.add(this.space);
    this.frameGroup = new THREE.Group();
    this.frameGroup.matrixAutoUpdate = false;
    this.space.add(this.frameGroup);
    // The orbit frame's floor: fixed in that frame, so motion against it shows.
    this.grid = new THREE.GridHelper(400, 80, 0x3a6ea5, 0x1e2a3a);
    this.grid.position.y = -20;
    this.grid.visible = false;
    this.space.add(this.grid);

    this.vessels = [];
    this.setRun(run);

    this.camera = new THREE.PerspectiveCamera(45, 1, 0.05, 20000);
    this.pilotCamera = new THREE.PerspectiveCamera(PILOT_FOV, 1, 0.02, 20000);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.enableDamping = false;
    this.controls.addEventListener('change', () => { this.dirty = true; });

  }

  // Shows another run (a live page's new header): the vessels' views made anew.
  setRun(run) {
    for (const v of this.vessels) this.frameGroup.remove(v.root);
    this.run = run;
    this.store = run.store;
    this.vessels = [];
    this.addVesselViews();
    this.arm = this.vessels.find((v) => v.slots.grapple !== undefined) || null;
    this.dirty = true;
  }

  // The arm's camera mode in use: free (the orbit controls), pilot (the camera the arm
  // shows now) or arm:M (its camera M of root, elbow, wrist).
  setCameraMode(mode) {
    this.cameraMode = mode;
    this.controls.enabled = mode === 'free';
    this.dirty = true;
  }

  // Every vessel at frame i and alpha of the way to the next (t: the time, for beacons),
  // then the camera that moves with them.
  placeAt(i, alpha, t) {
    this.frame = i;
    for (const v of this.vessels) v.update(i, alpha, t);
    this.scene.updateMatrixWorld();
    if (this.follow && this.arm && this.cameraMode === 'free') this.followArm();
    if (this.cameraMode !== 'free' && this.arm) this.placePilotCamera();
  }

  addVesselViews() {
    for (let k = this.vessels.length; k < this.run.vessels.length; ++k) {
      const v = new VesselView(this.run.vessels[k], this.run.meshes, this.store);
      this.vessels.push(v);
      this.frameGroup.add(v.root);
    }
  }


  resize() {
    const canvas = this.renderer.domElement;
    const w = canvas.clientWidth || 1, h = canvas.clientHeight || 1;
    this.renderer.setSize(w, h, false);
    for (const c of [this.camera, this.pilotCamera]) {
      c.aspect = w / h;
      c.updateProjectionMatrix();
    }
    this.dirty = true;
  }

  // Looks at the arm and what floats near it (everything, when there is no arm), from
  // above and aside: the arm is what a user came to watch, the station around it is large.
  frameCamera() {
    this.scene.updateMatrixWorld(true);
    const sphere = this.interestingSphere();
    const radius = Math.max(sphere.radius, 1);
    const distance = (radius / Math.sin(THREE.MathUtils.degToRad(this.camera.fov / 2))) * 0.9;
    const dir = new THREE.Vector3(0.8, 0.55, 0.45).normalize();
    this.controls.target.copy(sphere.center);
    this.camera.position.copy(sphere.center).addScaledVector(dir, distance);
    this.camera.near = Math.max(0.01, distance / 2000);
    this.camera.far = distance * 100;
    this.camera.updateProjectionMatrix();
    this.controls.update();
    this.dirty = true;
  }

  interestingSphere() {
    const box = new THREE.Box3();
    if (this.arm && this.arm.root.visible) {
      const base = this.arm.root.getWorldPosition(new THREE.Vector3());
      box.expandByObject(this.arm.root);
      const reference = this.vessels.find((v) => v.name === this.run.reference);
      for (const v of this.vessels) {
        if (v === this.arm || v === reference || !v.root.visible) continue;
        const at = v.root.getWorldPosition(new THREE.Vector3());
        if (at.distanceTo(base) < 40) box.expandByObject(v.root);
      }
      const sphere = box.getBoundingSphere(new THREE.Sphere());
      sphere.radius = Math.max(sphere.radius * 1.3, 8);
      return sphere;
    }
    for (const v of this.vessels) if (v.root.visible) box.expandByObject(v.root);
    if (box.isEmpty()) box.set(new THREE.Vector3(-10, -10, -10), new THREE.Vector3(10, 10, 10));
    return box.getBoundingSphere(new THREE.Sphere());
  }


  // Where each of the arm's cameras sits, from frames where the pilot used it: the elbow
  // and wrist cameras ride on tracked point lists (the list whose first point is where the
  // traced camera was), the root camera is fixed on the base.
  findCameraSources() {
    const sources = [null, null, null];
    const arm = this.arm;
    if (!arm || !arm.data.status) return sources;
    const status = arm.data.status;
    for (let k = 0; k < status.length; ++k) {
      const mode = status.values[k][2], i = status.frames[k];
      if (!(mode in sources) || sources[mode]) continue;
      const cam = arm.cameraAt(i);
      if (!cam) continue;
      const lists = arm.enginePointLists(i);
      const list = lists.findIndex((l) => l.length >= 2 && Math.hypot(l[0][0] - cam.offset[0], l[0][1] - cam.offset[1], l[0][2] - cam.offset[2]) < 1e-3);
      sources[mode] = list >= 0 ? { list, tilt: cam.tilt } : { offset: cam.offset, dir: cam.dir, tilt: cam.tilt };
    }
    return sources;
  }


  // The arm's camera at frame i: position, direction and up in the vessel's frame.
  armCameraAt(i) {
    const arm = this.arm;
    const traced = arm.cameraAt(i);
    const status = arm.statusAt(i);
    let mode = this.cameraMode === 'pilot' ? (status ? status[2] : 0) : parseInt(this.cameraMode.slice(4), 10);
    let pos, dir, tilt;
    if (this.cameraMode === 'pilot' || (status && status[2] === mode)) {
      pos = traced.offset; dir = traced.dir; tilt = traced.tilt;
    } else {
      const source = this.cameraSources[mode];
      if (source.list !== undefined) {
        const l = arm.enginePointLists(i)[source.list];
        pos = l[0];
        dir = [l[1][0] - l[0][0], l[1][1] - l[0][1], l[1][2] - l[0][2]];
      } else {
        pos = source.offset; dir = source.dir;
      }
      tilt = source.tilt;
    }
    return { pos, dir, tilt, mode };
  }

  placePilotCamera() {
    const { pos, dir, tilt } = this.armCameraAt(this.frame);
    const root = this.arm.root;
    root.updateWorldMatrix(true, false);
    const at = root.localToWorld(new THREE.Vector3(...pos));
    const ahead = root.localToWorld(new THREE.Vector3(pos[0] + dir[0], pos[1] + dir[1], pos[2] + dir[2]));
    const d = new THREE.Vector3(...dir).normalize();
    // The vessel's up, made square to the view and turned by the tilt about it.
    let up = new THREE.Vector3(0, 1, 0);
    if (Math.abs(up.dot(d)) > 0.99) up = new THREE.Vector3(0, 0, 1);
    up.addScaledVector(d, -up.dot(d)).normalize().applyAxisAngle(d, tilt);
    const upWorld = root.localToWorld(new THREE.Vector3(pos[0] + up.x, pos[1] + up.y, pos[2] + up.z)).sub(at);
    this.pilotCamera.position.copy(at);
    this.pilotCamera.up.copy(upWorld.normalize());
    this.pilotCamera.lookAt(ahead);
    this.pilotCamera.updateMatrixWorld();
  }

  activeCamera() { return this.cameraMode === 'free' || !this.arm ? this.camera : this.pilotCamera; }


  followArm() {
    const at = this.arm.effectorWorld();
    if (!at) return;
    if (this.lastEffector) {
      const delta = at.clone().sub(this.lastEffector);
      this.controls.target.add(delta);
      this.camera.position.add(delta);
      this.controls.update();
    }
    this.lastEffector = at.clone();
  }


  render() { this.renderer.render(this.scene, this.activeCamera()); }

  // For checks: draws now, with only the named vessel shown when one is named, and reads
  // the picture back as a grid of cells, '1' where something is drawn ('0': background).
  snapshot(only, columns = 160, rows = 90) {
    this.place();
    const shown = this.vessels.map((v) => v.root.visible);
    if (only) this.vessels.forEach((v) => { v.root.visible = v.root.visible && v.name === only; });
    const grid = this.grid.visible;
    if (only) this.grid.visible = false;
    this.render();
    this.grid.visible = grid;
    const gl = this.renderer.getContext();
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const pixels = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    this.vessels.forEach((v, k) => { v.root.visible = shown[k]; });
    this.dirty = true;
    const bg = this.scene.background;
    const back = [bg.r, bg.g, bg.b].map((c) => Math.round(c * 255));
    let cells = '';
    const colours = new Set();
    for (let r = 0; r < rows; ++r) {
      for (let c = 0; c < columns; ++c) {
        const x = Math.floor(((c + 0.5) / columns) * w), y = Math.floor(((r + 0.5) / rows) * h);
        const at = (y * w + x) * 4;
        const px = [pixels[at], pixels[at + 1], pixels[at + 2]];
        const drawn = px.some((v, k) => Math.abs(v - back[k]) > 12);
        cells += drawn ? '1' : '0';
        if (drawn) colours.add(px.map((v) => v >> 4).join(','));
      }
    }
    return { columns, rows, cells, colours: colours.size };
  }


  // For checks: where a point of three.js's world is on the screen (-1..1 both ways).
  onScreen(at) {
    const camera = this.activeCamera();
    camera.updateMatrixWorld();
    const p = at.clone().project(camera);
    return { x: p.x, y: p.y, z: p.z };
  }

  // For checks: where the arm's end effector is on the screen (-1..1 both ways), or null.
  effectorOnScreen() {
    this.place();
    const at = this.arm && this.arm.effectorWorld();
    return at ? this.onScreen(at) : null;
  }


  setFollow(on) {
    this.follow = on;
    this.lastEffector = null;
    if (on && this.arm) {
      // Close in on the end effector, keeping the direction the camera looks from.
      const at = this.arm.effectorWorld();
      if (at) {
        const dir = this.camera.position.clone().sub(this.controls.target).normalize();
        const distance = Math.min(this.camera.position.distanceTo(this.controls.target), 14);
        this.controls.target.copy(at);
        this.camera.position.copy(at).addScaledVector(dir, distance);
        this.controls.update();
        this.lastEffector = at.clone();
      }
    }
    this.dirty = true;
  }

}
