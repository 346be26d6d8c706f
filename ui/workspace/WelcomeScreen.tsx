// Shown while no sheet is open: how to open a file, and what the program is for. Coloured by the system's
// light or dark preference. It fits the smallest window (800 x 480) without scrolling: on short windows
// the header and the feature row draw smaller (welcome.css).

import { Button, Card, Col, Container, Row } from 'react-bootstrap';
import type { Theme } from './colorScheme';

interface WelcomeScreenProps {
  theme: Theme;
  /** runs the open-file dialog */
  onOpenFiles: () => void;
}

const FEATURES = [
  { icon: 'bi-search', title: '高速検索', text: '大量のデータからも瞬時に検索' },
  { icon: 'bi-magic', title: '直感的操作', text: 'シンプルで使いやすいインターフェース' },
  { icon: 'bi-bar-chart', title: 'データ分析', text: 'SQLクエリでの高度な分析が可能' },
];

export default function WelcomeScreen({ theme, onOpenFiles }: WelcomeScreenProps) {
  const dark = theme === 'dark';
  const titleClass = dark ? 'text-white' : 'text-dark';
  const textClass = dark ? 'welcome-card-text-dark' : 'text-muted';

  return (
    <Container
      fluid
      data-bs-theme={theme}
      className={`welcome-screen welcome-screen-${theme} min-vh-100 py-4 d-flex align-items-center`}
    >
      <Row className="w-100 mx-0 justify-content-center">
        <Col lg={10} xl={8}>
          <header className="text-center welcome-header">
            <i className="bi bi-file-earmark-spreadsheet welcome-logo" aria-hidden="true" />
            <h1 className="display-4 fw-bold text-white welcome-title">Sheetlark</h1>
            <p className="welcome-tagline">CSVファイルを簡単に操作できる「現実的CSVエディタ」ツール</p>
          </header>

          <Row className="g-4">
            <Col md={6}>
              <Card className="welcome-card h-100 border-0 shadow-lg">
                <Card.Body className="d-flex flex-column align-items-center justify-content-center text-center">
                  <i
                    className={`bi bi-upload welcome-card-icon ${dark ? 'text-white' : 'text-primary'}`}
                    aria-hidden="true"
                  />
                  <Card.Title className={titleClass}>ファイルを選択</Card.Title>
                  <Card.Text className={textClass}>ボタンをクリックしてCSVファイルを選択</Card.Text>
                  <Button variant={dark ? 'outline-light' : 'outline-primary'} size="sm" onClick={onOpenFiles}>
                    <i className="bi bi-upload me-1" aria-hidden="true" />
                    ファイルを開く
                  </Button>
                </Card.Body>
              </Card>
            </Col>
            <Col md={6}>
              {/* A drop anywhere on the window opens what was dropped; this card only says so. */}
              <Card className="welcome-card welcome-drop-card h-100 shadow-lg">
                <Card.Body className="d-flex flex-column align-items-center justify-content-center text-center">
                  <i
                    className={`bi bi-file-earmark-spreadsheet welcome-card-icon ${dark ? 'text-white' : 'text-success'}`}
                    aria-hidden="true"
                  />
                  <Card.Title className={titleClass}>ドラッグ&ドロップ</Card.Title>
                  <Card.Text className={textClass}>CSVファイルをここにドラッグ&ドロップ</Card.Text>
                  <div className="welcome-drop-spacer" />
                </Card.Body>
              </Card>
            </Col>
          </Row>

          <Row className="text-center welcome-features">
            {FEATURES.map((feature) => (
              <Col md={4} key={feature.title} className="welcome-feature">
                <i className={`bi ${feature.icon} welcome-feature-icon`} aria-hidden="true" />
                <h6 className="text-white mt-2">{feature.title}</h6>
                <p className="welcome-feature-text">{feature.text}</p>
              </Col>
            ))}
          </Row>
        </Col>
      </Row>
    </Container>
  );
}
